// Bytes that hold a secret (a pair key, the typed numbers, a decrypted name or
// score): in sodium_malloc'd memory, guarded and never swapped where the
// system allows, and wiped when freed. Move-only.
#pragma once

#include <cstddef>
#include <span>

namespace roster {

class SecureBuffer
{
public:
    SecureBuffer() = default;
    // Empty (data() null) when the memory cannot be had.
    explicit SecureBuffer(std::size_t size);
    SecureBuffer(SecureBuffer &&other) noexcept;
    SecureBuffer &operator=(SecureBuffer &&other) noexcept;
    SecureBuffer(const SecureBuffer &) = delete;
    SecureBuffer &operator=(const SecureBuffer &) = delete;
    ~SecureBuffer();

    unsigned char *data() { return m_data; }
    const unsigned char *data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool isNull() const { return m_data == nullptr; }
    std::span<const unsigned char> bytes() const { return {m_data, m_size}; }

private:
    void release();

    unsigned char *m_data = nullptr;
    std::size_t m_size = 0;
};

// sodium_memzero: a wipe the compiler may not drop.
void secureZero(void *data, std::size_t size);

// Wipes a string the program made of a secret, before it is freed.
template <typename String> void wipe(String &s)
{
    secureZero(s.data(), s.size() * sizeof(typename String::value_type));
    s.clear();
}

} // namespace roster
