#pragma once
// Test support: the serial adapter's side of the simulator's socket. It listens at a path, as
// an emulated adapter's character device does, takes the simulator's connection and passes
// bytes both ways.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace sim_test {

namespace fs = std::filesystem;

class AdapterSocket {
  public:
    explicit AdapterSocket(const fs::path& path) : path_(path) {
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        if (listener_ < 0 ||
            bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 1) != 0)
            throw std::runtime_error(std::string("listening: ") + std::strerror(errno));
    }
    ~AdapterSocket() {
        if (peer_ >= 0) close(peer_);
        close(listener_);
    }

    const fs::path& Path() const { return path_; }
    void Accept() { peer_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC); }
    void Send(const std::string& bytes) const {
        ASSERT_EQ(send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    // What arrives until `count` bytes are there, the timer closes the socket, or 2 s pass.
    std::string Receive(size_t count, bool* closed = nullptr) const {
        std::string bytes;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (bytes.size() < count && std::chrono::steady_clock::now() < giveUp) {
            pollfd readable{peer_, POLLIN, 0};
            if (poll(&readable, 1, 50) <= 0) continue;
            char buffer[256];
            const ssize_t got = recv(peer_, buffer, sizeof buffer, 0);
            if (got <= 0) {
                if (closed) *closed = got == 0;
                break;
            }
            bytes.append(buffer, static_cast<size_t>(got));
        }
        return bytes;
    }
    void Hangup() {
        close(peer_);
        peer_ = -1;
    }

  private:
    fs::path path_;
    int listener_ = -1;
    int peer_ = -1;
};

}  // namespace sim_test
