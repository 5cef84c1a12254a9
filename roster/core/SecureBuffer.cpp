#include "roster/core/SecureBuffer.h"

#include <sodium.h>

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

} // namespace roster
