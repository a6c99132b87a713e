#pragma once
// The frame every TOOLKIT call of the stand-in runs in: it asks the failure
// switchboard first and logs the call with its result.
//
//   ProError ProMdlTypeGet(ProMdl model, ProMdlType* type) {
//       Call call("ProMdlTypeGet", session().describeModel(model));
//       if (call.failed()) return call.failure();
//       ...
//       return call.done(PRO_TK_NO_ERROR);
//   }

#include <string>
#include <utility>

#include "platform/toolkit/session.h"

namespace standin {
namespace toolkit {

class Call {
public:
    Call(const char* function, std::string arguments)
        : session_(standin::toolkit::session()), function_(function), arguments_(std::move(arguments)),
          failure_(session_.takeFailure(function)) {}

    bool failed() const { return failure_ != PRO_TK_NO_ERROR; }
    // Logs the injected failure and gives its code.
    ProError failure() { return done(failure_); }
    // Logs the call with its result and gives the result back.
    ProError done(ProError result) { return session_.record(function_, std::move(arguments_), result); }
    Session& session() const { return session_; }

private:
    Session& session_;
    const char* function_;
    std::string arguments_;
    ProError failure_;
};

}  // namespace toolkit
}  // namespace standin
