#pragma once
// A real mosquitto broker for the tests, on 127.0.0.1 only, on a port that was free, and a
// subscriber that keeps every message it gets.
#include <mosquitto.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace orv::test {

inline int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

class Broker {
  public:
    // With a user and password, only that user may connect.
    Broker(const std::string& dir, std::string user = "", std::string password = "")
        : dir_(dir), port_(FreeLoopbackPort()) {
        std::ofstream conf(dir_ + "/broker.conf");
        conf << "listener " << port_ << " 127.0.0.1\npersistence false\n";
        if (user.empty()) {
            conf << "allow_anonymous true\n";
        } else {
            conf << "allow_anonymous false\npassword_file " << dir_ << "/passwords\n";
            const std::string cmd = std::string(ORV_MOSQUITTO_PASSWD) + " -c -b " + dir_ +
                                    "/passwords " + user + " " + password;
            ok_ = std::system(cmd.c_str()) == 0;
        }
    }
    ~Broker() { Stop(); }

    bool Start() {
        pid_ = ::fork();
        if (pid_ == 0) {
            const std::string conf = dir_ + "/broker.conf", log = dir_ + "/broker.log";
            FILE* out = std::freopen(log.c_str(), "a", stdout);
            FILE* err = std::freopen(log.c_str(), "a", stderr);
            if (!out || !err) ::_exit(126);
            ::execl(ORV_MOSQUITTO, ORV_MOSQUITTO, "-c", conf.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (pid_ < 0 || !ok_) return false;
        // Listening once a client can connect.
        for (const Deadline d(5000); !d.Expired(); Sleep(50)) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<std::uint16_t>(port_));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            ::close(fd);
            if (up) return true;
        }
        return false;
    }
    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    int Port() const { return port_; }
    std::string Url() const { return "mqtt://127.0.0.1:" + std::to_string(port_); }

  private:
    std::string dir_;
    int port_;
    pid_t pid_ = -1;
    bool ok_ = true;
};

// Subscribes to topic at QoS 1 and keeps (topic, payload) of every message; reconnects on its
// own when the broker comes back.
class Subscriber {
  public:
    Subscriber(int port, std::string topic) : topic_(std::move(topic)) {
        mosquitto_lib_init();
        m_ = mosquitto_new(nullptr, true, this);
        mosquitto_connect_callback_set(m_, [](mosquitto* m, void* self, int rc) {
            if (rc == 0)
                mosquitto_subscribe(m, nullptr, static_cast<Subscriber*>(self)->topic_.c_str(), 1);
        });
        mosquitto_subscribe_callback_set(m_, [](mosquitto*, void* self, int, int, const int*) {
            auto* s = static_cast<Subscriber*>(self);
            std::lock_guard lock(s->mutex_);
            ++s->subscribed_;
        });
        mosquitto_message_callback_set(
            m_, [](mosquitto*, void* self, const mosquitto_message* msg) {
                auto* s = static_cast<Subscriber*>(self);
                std::lock_guard lock(s->mutex_);
                s->messages_.emplace_back(msg->topic,
                                          std::string(static_cast<const char*>(msg->payload),
                                                      static_cast<size_t>(msg->payloadlen)));
            });
        mosquitto_reconnect_delay_set(m_, 1, 1, false);
        mosquitto_connect_async(m_, "127.0.0.1", port, 10);
        mosquitto_loop_start(m_);
    }
    ~Subscriber() {
        mosquitto_disconnect(m_);
        mosquitto_loop_stop(m_, true);
        mosquitto_destroy(m_);
    }
    // Waits until the n-th subscription is acknowledged.
    bool WaitSubscribed(int n, int timeoutMs = 5000) {
        for (const Deadline d(timeoutMs); !d.Expired(); Sleep(20)) {
            std::lock_guard lock(mutex_);
            if (subscribed_ >= n) return true;
        }
        return false;
    }
    std::vector<std::pair<std::string, std::string>> Messages() {
        std::lock_guard lock(mutex_);
        return messages_;
    }

  private:
    std::string topic_;
    mosquitto* m_ = nullptr;
    std::mutex mutex_;
    int subscribed_ = 0;
    std::vector<std::pair<std::string, std::string>> messages_;
};

}  // namespace orv::test
