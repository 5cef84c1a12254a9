// Bytes that hold a secret (a pair key, the typed numbers, a decrypted name or
// score): in sodium_malloc'd memory, guarded and never swapped where the
// system allows, and wiped when freed. Move-only. SecureText holds a
// decrypted text the same way.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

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

// A text that holds a secret, as UTF-16 code units in a SecureBuffer. Not a
// std::u16string on purpose: a short one keeps its characters inside the
// string object itself (the small-string buffer), wherever that object
// lives, and copies of it are made without asking. Move-only.
class SecureText
{
public:
    SecureText() = default;
    // A copy of `text` (null when the memory cannot be had).
    explicit SecureText(std::u16string_view text);
    // `units` code units to be written through data().
    static SecureText ofSize(std::size_t units);

    char16_t *data();
    std::u16string_view view() const;
    std::size_t size() const { return m_units; }
    bool empty() const { return m_units == 0; }
    bool isNull() const { return m_buffer.isNull(); }

    friend bool operator==(const SecureText &a, std::u16string_view b) { return a.view() == b; }

private:
    SecureBuffer m_buffer;
    std::size_t m_units = 0;
};

// sodium_memzero: a wipe the compiler may not drop.
void secureZero(void *data, std::size_t size);

// Wipes an ordinary string that holds a secret, before it is freed: one the
// program was handed (a text box's contents) and did not make itself.
template <typename String> void wipe(String &s)
{
    secureZero(s.data(), s.size() * sizeof(typename String::value_type));
    s.clear();
}

} // namespace roster
