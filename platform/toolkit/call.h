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

    Session& session_;
    const char* function_;
    std::size_t& count_;
    ProError failure_;
    std::string arguments_;
};

}  // namespace toolkit
}  // namespace standin
