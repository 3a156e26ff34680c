// The ownership half of a class that holds one of the system's descriptors
// (a file descriptor, a HANDLE, a SOCKET) in `m_fd`, -1 for none: one object
// holds it at a time, moving hands it over and leaves -1 behind, and one
// already held is closed first with the owner's own Close(). The owner's
// destructor closes it too.
#pragma once

#include <cstdint>
#include <utility>

namespace plat {

template <typename Owner>
class DescriptorOwner {
public:
    DescriptorOwner(const DescriptorOwner&) = delete;
    DescriptorOwner& operator=(const DescriptorOwner&) = delete;

protected:
    DescriptorOwner() = default;
    ~DescriptorOwner() = default;
    DescriptorOwner(DescriptorOwner&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    DescriptorOwner& operator=(DescriptorOwner&& other) noexcept {
        if (this != &other) {
            static_cast<Owner*>(this)->Close();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }

    intptr_t m_fd = -1;
};

}  // namespace plat
