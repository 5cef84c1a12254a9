#include "roster/core/SecureBuffer.h"

#include <sodium.h>

#include <algorithm>
#include <utility>

namespace roster {

void secureZero(void *data, std::size_t size)
{
    if (data && size)
        sodium_memzero(data, size);
}

SecureBuffer::SecureBuffer(std::size_t size)
{
    if (sodium_init() < 0)
        return;
    // sodium_malloc(0) would still hand out a guarded page; keep size 0 apart.
    m_data = static_cast<unsigned char *>(sodium_malloc(size ? size : 1));
    m_size = m_data ? size : 0;
}

SecureBuffer::SecureBuffer(SecureBuffer &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
{}

SecureBuffer &SecureBuffer::operator=(SecureBuffer &&other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

SecureBuffer::~SecureBuffer()
{
    release();
}

void SecureBuffer::release()
{
    // sodium_free wipes before it unmaps.
    if (m_data)
        sodium_free(m_data);
    m_data = nullptr;
    m_size = 0;
}

SecureText SecureText::ofSize(std::size_t units)
{
    SecureText t;
    // sodium_malloc puts a buffer against the end of its page: an even size
    // keeps the code units aligned, even for an empty text.
    t.m_buffer = SecureBuffer(2 * std::max<std::size_t>(units, 1));
    t.m_units = t.m_buffer.isNull() ? 0 : units;
    return t;
}

SecureText::SecureText(std::u16string_view text)
    : SecureText(ofSize(text.size()))
{
    if (!isNull())
        std::copy(text.begin(), text.end(), data());
}

char16_t *SecureText::data()
{
    return reinterpret_cast<char16_t *>(m_buffer.data());
}

std::u16string_view SecureText::view() const
{
    if (m_units == 0)
        return {};
    return {reinterpret_cast<const char16_t *>(m_buffer.data()), m_units};
}

} // namespace roster
