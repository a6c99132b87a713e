#pragma once
// The frame every TOOLKIT call of the stand-in runs in: it asks the failure
// switchboard first and logs the call with its result.
//
//   ProError ProMdlTypeGet(ProMdl model, ProMdlType* type) {
//       Call call("ProMdlTypeGet", [&] { return session().describeModel(model); });
//       if (call.failed()) return call.failure();
//       ...
//       return call.done(PRO_TK_NO_ERROR);
//   }
//
// A call with nothing worth logging of its arguments opens the frame with
// its name alone: `Call call("ProMdlCurrentGet");`.
//
// The frame must cost next to nothing when the call log is quiet (benchmarks
// time the plug-in, not the stand-in): the argument text is built only for
// the log, and each call site keeps its counter at hand.

#include <string>
#include <utility>

#include "platform/toolkit/session.h"

namespace standin {
namespace toolkit {

class Call {
public:
    // `describe` gives the arguments as text; it runs only while the log keeps
    // every call.
    template <typename Describe>
    Call(const char* function, Describe&& describe)
        : session_(standin::toolkit::session()), function_(function), count_(counterOf(function, describe)),
          failure_(session_.takeFailure(function)) {
        if (!session_.quietCallLog()) arguments_ = describe();
    }

    // A call whose arguments the log leaves out (none, or only handles it
    // could not name).
    explicit Call(const char* function)
        : session_(standin::toolkit::session()), function_(function), count_(counterOfUndescribed(function)),
          failure_(session_.takeFailure(function)) {}

    bool failed() const { return failure_ != PRO_TK_NO_ERROR; }
    // Logs the injected failure and gives its code.
    ProError failure() { return done(failure_); }
    // Logs the call with its result and gives the result back.
    ProError done(ProError result) { return session_.record(count_, function_, std::move(arguments_), result); }
    Session& session() const { return session_; }

private:
    // Every lambda has a type of its own, so this static is one per call
    // site. A site that names several functions (a helper shared by calls)
    // still counts right, through the session's look-up.
    template <typename Describe>
    static std::size_t& counterOf(const char* function, const Describe&) {
        struct Site {
            const char* function;
            std::size_t& count;
        };
        static const Site site{function, standin::toolkit::session().callCounter(function)};
        return site.function == function ? site.count : standin::toolkit::session().callCounter(function);
    }

    // The sites without argument text share one constructor, so they find
    // their counters by the address of their function's name, in a table as
    // small as their number.
    static std::size_t& counterOfUndescribed(const char* function) {
        struct Site {
            const char* function;
            std::size_t* count;
        };
        static Site sites[24] = {};
        for (Site& site : sites) {
            if (site.function == function) return *site.count;
            if (site.function == nullptr) {
                site = Site{function, &standin::toolkit::session().callCounter(function)};
                return *site.count;
            }
        }
        return standin::toolkit::session().callCounter(function);
    }

    Session& session_;
    const char* function_;
    std::size_t& count_;
    ProError failure_;
    std::string arguments_;
};

}  // namespace toolkit
}  // namespace standin
