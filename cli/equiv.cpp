#include "commands.h"
#include "question.h"

#include <kavel/calls/kavel.h>
#include <kavel/core/nwtypes.h>

void set_equiv_command(CLI::App& app) {
    // An unknown user would read as "not equivalent"; the user must exist. The other object may be a user
    // or a group, and is only compared by name.
    cli::addQuestion(app, {"equiv",
                           "Whether a user is security equivalent to another object",
                           {"NAME", "User name", "name", "User", nwtypes::OT_USER},
                           {"OTHER", "User or group the user may be equivalent to", "equivalent", "Equivalent to", {}},
                           "result",
                           "Security equivalent",
                           [](const std::string& name, const std::string& other) {
                               return kavel::secureEquiv(0, name, other);
                           }});
}
