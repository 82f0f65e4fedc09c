/*
 * Moves messages from callers to the broker through a bounded queue and two background threads.
 * Publish appends to the queue, Sender hands its head to libmosquitto, and that library's network
 * thread calls OnConnect, OnDisconnect and OnPublish, which update the counters Sender waits on.
 * The queue, inFlight_, the flags and figures_ are guarded by mutex_. fatal_ is read without it,
 * so OnFatal belongs before Start.
 */
#include "mqtt/mqtt_publisher.h"

#include <mosquitto.h>

#include <algorithm>
#include <chrono>

namespace orv {
namespace {

constexpr int kKeepAliveS = 20;
constexpr unsigned kRetryFirstS = 1;
constexpr unsigned kRetryMaxS = 30;

// libmosquitto keeps one library state per process.
struct LibraryInit {
    LibraryInit() { mosquitto_lib_init(); }
};

}  // namespace

// The limit is raised to at least 1: with 0, Publish would take an empty queue for a full one and
// pop from it.
CMqttPublisher::CMqttPublisher(MqttUrl url, MqttSettings settings, int qos, size_t queueLimit,
                               std::string clientId, std::string statusTopic)
    : url_(std::move(url)),
      settings_(std::move(settings)),
      qos_(qos),
      queueLimit_(std::max<size_t>(1, queueLimit)),
      clientId_(std::move(clientId)),
      statusTopic_(std::move(statusTopic)) {}

CMqttPublisher::~CMqttPublisher() {
    Stop(0);
    if (mosq_) mosquitto_destroy(mosq_);
}

Status CMqttPublisher::Start() {
    static LibraryInit init;
    // A session the broker keeps: QoS 1 and 2 messages in flight survive a reconnection.
    mosq_ = mosquitto_new(clientId_.c_str(), false, this);
    if (!mosq_) return Status::BadArgument("MQTT: cannot create a client");
    mosquitto_connect_callback_set(mosq_, &CMqttPublisher::OnConnect);
    mosquitto_disconnect_callback_set(mosq_, &CMqttPublisher::OnDisconnect);
    mosquitto_publish_callback_set(mosq_, &CMqttPublisher::OnPublish);
    mosquitto_reconnect_delay_set(mosq_, kRetryFirstS, kRetryMaxS, true);
    mosquitto_max_inflight_messages_set(mosq_, kInFlight);
    if (!settings_.username.empty() &&
        mosquitto_username_pw_set(
            mosq_, settings_.username.c_str(),
            settings_.password.empty() ? nullptr : settings_.password.c_str()) != MOSQ_ERR_SUCCESS)
        return Status::BadArgument("MQTT: the user name is not valid");
    if (url_.tls) {
        auto orNull = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
        // libmosquitto needs a CA file or a CA folder, so the system's folder is used when no
        // cafile is set. Null for the client's pair means no client certificate is presented.
        const int rc = mosquitto_tls_set(
            mosq_, orNull(settings_.cafile), settings_.cafile.empty() ? "/etc/ssl/certs" : nullptr,
            orNull(settings_.certfile), orNull(settings_.keyfile), nullptr);
        if (rc != MOSQ_ERR_SUCCESS)
            return Status::BadArgument(std::string("MQTT TLS files: ") + mosquitto_strerror(rc));
    }
    const std::string offline = "offline";
    // The will travels inside the connect request, so it is set before connecting begins.
    mosquitto_will_set(mosq_, statusTopic_.c_str(), static_cast<int>(offline.size()),
                       offline.data(), 1, true);
    // A broker not there yet is no error: the network thread keeps trying.
    mosquitto_connect_async(mosq_, url_.host.c_str(), url_.port, kKeepAliveS);
    if (const int rc = mosquitto_loop_start(mosq_); rc != MOSQ_ERR_SUCCESS)
        return Status::BadArgument(std::string("MQTT: ") + mosquitto_strerror(rc));
    // Started last, so that no error return above leaves a running thread behind.
    sender_ = std::thread(&CMqttPublisher::Sender, this);
    return Status::Ok();
}

void CMqttPublisher::OnConnect(mosquitto* m, void* self, int rc) {
    auto* p = static_cast<CMqttPublisher*>(self);
    if (rc != 0) {
        // Refused: wrong user name or password, not authorised, a protocol the broker lacks.
        {
            // The lock is released before fatal_ runs, so the handler can call Publish or Figures
            // without deadlocking on mutex_.
            std::lock_guard lock(p->mutex_);
            if (p->refused_) return;
            p->refused_ = true;
        }
        mosquitto_disconnect(m);
        if (p->fatal_)
            p->fatal_(Status::BadArgument("MQTT broker " + p->url_.host + ":" +
                                          std::to_string(p->url_.port) +
                                          " refused the client: " + mosquitto_connack_string(rc)));
        return;
    }
    const std::string online = "online";
    mosquitto_publish(m, nullptr, p->statusTopic_.c_str(), static_cast<int>(online.size()),
                      online.data(), 1, true);
    std::lock_guard lock(p->mutex_);
    p->figures_.connected = true;
    ++p->figures_.connects;
    // Messages handed over before the link broke are resent by libmosquitto itself.
    p->inFlight_ = 0;
    p->wake_.notify_all();
}

void CMqttPublisher::OnDisconnect(mosquitto*, void* self, int) {
    auto* p = static_cast<CMqttPublisher*>(self);
    std::lock_guard lock(p->mutex_);
    p->figures_.connected = false;
}

void CMqttPublisher::OnPublish(mosquitto*, void* self, int) {
    auto* p = static_cast<CMqttPublisher*>(self);
    std::lock_guard lock(p->mutex_);
    // The count may already be 0, since OnConnect resets it and status messages are not added to
    // it. A negative count would show up in Figures as a huge unsigned number.
    if (p->inFlight_ > 0) --p->inFlight_;
    ++p->figures_.published;
    p->wake_.notify_all();
}

void CMqttPublisher::Publish(std::string topic, std::string payload) {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    // With a limit of 3 and A, B, C waiting, a new D pushes out A and leaves B, C, D; queued and
    // dropped both grow by one.
    if (queue_.size() >= queueLimit_) {
        queue_.pop_front();
        ++figures_.dropped;
    }
    queue_.push_back({std::move(topic), std::move(payload)});
    ++figures_.queued;
    wake_.notify_all();
}

void CMqttPublisher::Sender() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] {
            return stopping_ ||
                   (figures_.connected && !refused_ && !queue_.empty() && inFlight_ < kInFlight);
        });
        if (stopping_) return;
        Message m = std::move(queue_.front());
        queue_.pop_front();
        // Counted before the lock is released, so that an acknowledgement arriving during the call
        // below finds this message in the count.
        ++inFlight_;
        lock.unlock();
        // libmosquitto copies the message and sends it on its network thread.
        const int rc =
            mosquitto_publish(mosq_, nullptr, m.topic.c_str(), static_cast<int>(m.payload.size()),
                              m.payload.data(), qos_, false);
        lock.lock();
        if (rc != MOSQ_ERR_SUCCESS) {
            // The link broke in between: the message goes back to the head of the queue.
            --inFlight_;
            // If Publish filled the queue in the meantime, this message is the oldest one, so it
            // is the one dropped.
            if (queue_.size() < queueLimit_)
                queue_.push_front(std::move(m));
            else
                ++figures_.dropped;
            // Makes the wait condition false, so the loop sleeps until OnConnect sets the flag
            // again instead of retrying at once.
            figures_.connected = false;
        }
    }
}

void CMqttPublisher::Stop(int waitMs) {
    if (!mosq_) return;
    {
        std::unique_lock lock(mutex_);
        // An earlier Stop has finished; the destructor gets here after an explicit Stop.
        if (stopping_ && !sender_.joinable()) return;
        // Gives up early when the link is gone or refused, because the queue cannot drain then.
        // With waitMs 0 the condition is tested without waiting.
        wake_.wait_for(lock, std::chrono::milliseconds(waitMs), [this] {
            return !figures_.connected || refused_ || (queue_.empty() && inFlight_ == 0);
        });
        stopping_ = true;
        wake_.notify_all();
    }
    // Joined outside the lock, which Sender must take again to see stopping_.
    if (sender_.joinable()) sender_.join();
    // A regular disconnect makes the broker discard the will, so "offline" has to be published
    // here as well.
    const std::string offline = "offline";
    mosquitto_publish(mosq_, nullptr, statusTopic_.c_str(), static_cast<int>(offline.size()),
                      offline.data(), 1, true);
    // Read before disconnecting, because OnDisconnect clears the flag and the network thread would
    // then be stopped by force.
    const bool connected = Figures().connected;
    mosquitto_disconnect(mosq_);
    // Without a broker the network thread may be sleeping out a back-off: it is not waited for.
    mosquitto_loop_stop(mosq_, !connected);
}

MqttFigures CMqttPublisher::Figures() const {
    std::lock_guard lock(mutex_);
    MqttFigures f = figures_;
    f.waiting = queue_.size() + static_cast<std::uint64_t>(inFlight_);
    return f;
}

}  // namespace orv
