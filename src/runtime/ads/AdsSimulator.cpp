#include "runtime/ads/AdsSimulator.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/core/System.h"

namespace runtime {

using platform::ads::AdError;
using Clock = std::chrono::steady_clock;

namespace {

// One worker thread delivering timed answers in due order (then in order of request).
//
// Answers are timed by the wall clock, or, on the frame clock, by frames: such an answer
// waits for its frame, and advanceFrame hands that frame's answers to the thread and waits
// until they have been given, so each lands between the same two frames on every run.
class Worker {
  public:
    ~Worker() { stop(); }

    void post(Clock::duration delay, std::function<void()> job) {
        std::lock_guard<std::mutex> lock(mutex_);
        startLocked();
        jobs_.emplace(std::make_pair(Clock::now() + delay, nextSeq_++), Job{std::move(job), false});
        wake_.notify_all();
    }

    // Due at the `frames`-th frame end from now, the current frame's counting as the first
    // (0 is taken as 1): the game, which hears of it at the start of the next frame, sees
    // the answer `frames` frames after asking.
    void postAfterFrames(int frames, std::function<void()> job) {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::uint64_t due = frame_ + static_cast<std::uint64_t>(std::max(frames, 1));
        frameJobs_.emplace(std::make_pair(due, nextSeq_++), std::move(job));
    }

    // A frame has ended: give the answers due by now, in order of request, and return once
    // they have been given.
    void advanceFrame() {
        std::unique_lock<std::mutex> lock(mutex_);
        ++frame_;
        if (frameJobs_.empty() || frameJobs_.begin()->first.first > frame_) return;
        startLocked();
        while (!frameJobs_.empty() && frameJobs_.begin()->first.first <= frame_) {
            auto node = frameJobs_.extract(frameJobs_.begin());
            // Due before any wall-clock answer, in the order they were asked for.
            jobs_.emplace(std::make_pair(Clock::time_point::min(), node.key().second),
                          Job{std::move(node.mapped()), true});
            ++frameJobsOut_;
        }
        wake_.notify_all();
        if (std::this_thread::get_id() != thread_.get_id())
            idle_.wait(lock, [this] { return frameJobsOut_ == 0; });
    }

    void cancelPending() {
        std::unique_lock<std::mutex> lock(mutex_);
        jobs_.clear();
        frameJobs_.clear();
        frameJobsOut_ = 0;
        // A job being run must not outlive this call: wait for it unless that job is us.
        if (std::this_thread::get_id() != thread_.get_id())
            idle_.wait(lock, [this] { return !running_; });
    }

    std::size_t pending() {
        std::lock_guard<std::mutex> lock(mutex_);
        return jobs_.size() + frameJobs_.size();
    }

    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.clear();
            frameJobs_.clear();
            frameJobsOut_ = 0;
            stopping_ = true;
            wake_.notify_all();
        }
        if (thread_.joinable() && std::this_thread::get_id() != thread_.get_id()) thread_.join();
    }

  private:
    struct Job {
        std::function<void()> work;
        bool onFrameClock = false;
    };

    void startLocked() {
        if (!thread_.joinable()) {
            stopping_ = false;
            thread_ = std::thread([this] { run(); });
        }
    }

    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stopping_) {
            if (jobs_.empty()) {
                wake_.wait(lock);
                continue;
            }
            const auto due = jobs_.begin()->first.first;
            if (Clock::now() < due) {
                wake_.wait_until(lock, due);
                continue;
            }
            Job job = std::move(jobs_.begin()->second);
            jobs_.erase(jobs_.begin());
            running_ = true;
            lock.unlock();
            job.work();
            job.work = nullptr;  // what it captured goes before anyone waits on us
            lock.lock();
            running_ = false;
            if (job.onFrameClock && frameJobsOut_ > 0) --frameJobsOut_;
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::map<std::pair<Clock::time_point, std::uint64_t>, Job> jobs_;
    // By due frame, then order of request.
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::function<void()>> frameJobs_;
    std::uint64_t frame_ = 0;
    std::size_t frameJobsOut_ = 0;  // handed over by advanceFrame, not yet given
    std::uint64_t nextSeq_ = 0;
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

class SimAd;

// Settings and the ad on screen. Set from the main thread, read on both.
struct State {
    std::mutex mutex;
    AdsMode mode = AdsMode::Fill;
    AdsSimulator::Millis initLatency{100}, loadLatency{250}, failLatency{50};
    std::optional<AdsSimulator::Millis> autoClose = AdsSimulator::Millis(2000);
    // Set: every answer (and the auto-close) takes this many frames instead.
    std::optional<int> latencyFrames;
    std::string adUnitId;
    std::shared_ptr<SimAd> shown;
    std::uint64_t nextSerial = 1;
};

State& state() {
    static State s;
    return s;
}

// Declared after the state so that it is destroyed first: the thread stops before the
// settings it reads go away.
Worker& worker() {
    state();
    static Worker w;
    return w;
}

// When an answer is due: after `wall` on the wall clock, or after `frames` frames on the
// frame clock. Read from the state under its lock; given outside it.
struct Due {
    Clock::duration wall{};
    std::optional<int> frames;
};
Due dueAfter(const State& s, Clock::duration wall) {
    return Due{wall, s.latencyFrames};
}
void deliver(const Due& due, std::function<void()> job) {
    if (due.frames)
        worker().postAfterFrames(*due.frames, std::move(job));
    else
        worker().post(due.wall, std::move(job));
}

class SimAd final : public platform::ads::InterstitialAd,
                    public std::enable_shared_from_this<SimAd> {
  public:
    SimAd(std::string unit, std::uint64_t serial) : unit_(std::move(unit)), serial_(serial) {}

    bool canShowAd() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return !shown_ && !destroyed_;
    }

    void show() override {
        std::string refusal;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (destroyed_)
                refusal = "The ad was destroyed.";
            else if (shown_)
                refusal = "The ad has already been shown.";
            shown_ = true;
        }
        State& s = state();
        std::unique_lock<std::mutex> lock(s.mutex);
        if (refusal.empty() && s.mode == AdsMode::Fail)
            refusal = "Failed to show full-screen content.";
        if (!refusal.empty()) {
            const Due due = dueAfter(s, s.failLatency);
            lock.unlock();
            auto self = shared_from_this();
            deliver(due, [self, refusal] { self->failed(AdError{1, refusal}); });
            return;
        }
        s.shown = shared_from_this();
        // On the frame clock the card always closes by itself after the latency.
        const bool closesItself = s.autoClose || s.latencyFrames;
        const Due due = dueAfter(s, s.autoClose.value_or(AdsSimulator::Millis(0)));
        lock.unlock();
        if (closesItself) {
            std::weak_ptr<SimAd> weak = weak_from_this();
            deliver(due, [weak] {
                if (auto ad = weak.lock()) ad->close();
            });
        }
    }

    void destroy() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            destroyed_ = true;
            closedHandlers_.clear();
            failedHandlers_.clear();
        }
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.shown.get() == this) s.shown.reset();
    }

    const std::string& adUnitId() const override { return unit_; }
    std::uint64_t serial() const { return serial_; }

    void onAdFullScreenContentClosed(std::function<void()> h) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (h && !destroyed_) closedHandlers_.push_back(std::move(h));
    }
    void onAdFullScreenContentFailed(std::function<void(const AdError&)> h) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (h && !destroyed_) failedHandlers_.push_back(std::move(h));
    }

    // Takes the ad off the screen; false when it was not on it.
    bool takeOffScreen() {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.shown.get() != this) return false;
        s.shown.reset();
        return true;
    }

    // On the worker. An ad closes once; a destroyed ad reports nothing.
    void close() {
        if (takeOffScreen()) reportClosed();
    }

    void reportClosed() {
        std::vector<std::function<void()>> handlers;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (destroyed_) return;
            handlers = closedHandlers_;
        }
        for (auto& h : handlers) h();
    }

    void failed(const AdError& e) {
        std::vector<std::function<void(const AdError&)>> handlers;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (destroyed_) return;
            handlers = failedHandlers_;
        }
        for (auto& h : handlers) h(e);
    }

  private:
    const std::string unit_;
    const std::uint64_t serial_;
    mutable std::mutex mutex_;
    bool shown_ = false;
    bool destroyed_ = false;
    std::vector<std::function<void()>> closedHandlers_;
    std::vector<std::function<void(const AdError&)>> failedHandlers_;
};

const char* modeName(AdsMode m) {
    switch (m) {
        case AdsMode::Fill:
            return "fill";
        case AdsMode::NoFill:
            return "nofill";
        case AdsMode::Fail:
            return "fail";
    }
    return "fill";
}

// Answers still queued when a world goes away are dropped with it.
// On the frame clock, the answers due are given between frames.
class AdsSystem final : public System {
  public:
    void endFrame(World&) override { AdsSimulator::advanceFrame(); }
    void shutdown(World&) override { AdsSimulator::cancelPending(); }
};
const bool g_adsSystem = registerSystem<AdsSystem>(priority::kAds);

}  // namespace

// ---------------------------------------------------------------------------------------
void AdsSimulator::setMode(AdsMode mode) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().mode = mode;
}

AdsMode AdsSimulator::mode() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().mode;
}

std::optional<AdsMode> AdsSimulator::parseMode(std::string_view text) {
    for (AdsMode m : {AdsMode::Fill, AdsMode::NoFill, AdsMode::Fail})
        if (text == modeName(m)) return m;
    return std::nullopt;
}

void AdsSimulator::setLatency(Millis initialize, Millis load, Millis showFailure) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().initLatency = initialize;
    state().loadLatency = load;
    state().failLatency = showFailure;
}

void AdsSimulator::useFrameClock(std::optional<int> latencyFrames) {
    if (latencyFrames && *latencyFrames < 1) latencyFrames = 1;
    std::lock_guard<std::mutex> lock(state().mutex);
    state().latencyFrames = latencyFrames;
}

std::optional<int> AdsSimulator::frameLatency() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().latencyFrames;
}

void AdsSimulator::advanceFrame() {
    worker().advanceFrame();
}

void AdsSimulator::setAutoClose(std::optional<Millis> after) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().autoClose = after;
}

std::optional<AdsSimulator::ShownAd> AdsSimulator::currentAd() {
    std::lock_guard<std::mutex> lock(state().mutex);
    if (!state().shown) return std::nullopt;
    return ShownAd{state().shown->adUnitId(), state().shown->serial()};
}

bool AdsSimulator::closeCurrentAd() {
    std::shared_ptr<SimAd> ad;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        ad = state().shown;
    }
    if (!ad || !ad->takeOffScreen()) return false;
    // The card goes at once; the closed event comes from the SDK's thread, as it would after
    // a real close button (on the frame clock, at the end of this frame).
    Due due;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        due = dueAfter(state(), Clock::duration::zero());
        if (due.frames) due.frames = 1;
    }
    deliver(due, [ad] { ad->reportClosed(); });
    return true;
}

void AdsSimulator::cancelPending() {
    worker().cancelPending();
}

std::size_t AdsSimulator::pendingCount() {
    return worker().pending();
}

void setInterstitialAdUnitId(std::string id) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().adUnitId = std::move(id);
}

}  // namespace runtime

// ---------------------------------------------------------------------------------------
namespace platform::ads {

using runtime::AdsMode;
using runtime::state;
using runtime::worker;

const std::string& interstitialAdUnitId() {
    // Returned by reference: the command line sets it before the game starts, and it does not
    // change afterwards.
    static const std::string kDefault(kDefaultInterstitialAdUnitId);
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.adUnitId.empty() ? kDefault : s.adUnitId;
}

const char* adapterStateName(AdapterState s) {
    return s == AdapterState::Ready ? "Ready" : "NotReady";
}

std::string AdError::text() const {
    return message + " (error " + std::to_string(code) + ")";
}

void AdService::initialize(std::function<void(const InitializationStatus&)> onComplete) {
    auto& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    const runtime::Due due = runtime::dueAfter(s, s.initLatency);
    const char* mode = runtime::modeName(s.mode);
    lock.unlock();
    InitializationStatus status;
    status.text = std::string("Initialization complete (offline simulator, mode ") + mode + ")";
    status.adapters["SimulatedNetwork"] = {AdapterState::Ready, "Offline ad simulator"};
    runtime::deliver(due, [cb = std::move(onComplete), status = std::move(status)] {
        if (cb) cb(status);
    });
}

void AdService::loadInterstitial(
    std::string_view adUnitId, const AdRequest&,
    std::function<void(InterstitialAdPtr, std::optional<AdError>)> onLoaded) {
    auto& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    const runtime::Due due = runtime::dueAfter(s, s.loadLatency);
    const AdsMode mode = s.mode;
    const std::uint64_t serial = s.nextSerial++;
    lock.unlock();
    runtime::deliver(due, [cb = std::move(onLoaded), unit = std::string(adUnitId), mode, serial] {
        if (!cb) return;
        if (unit.empty())
            cb(nullptr, AdError{1, "Invalid request: the ad unit id is empty."});
        else if (mode == AdsMode::NoFill)
            cb(nullptr, AdError{3, "No fill."});
        else
            cb(std::make_shared<runtime::SimAd>(unit, serial), std::nullopt);
    });
}

}  // namespace platform::ads
