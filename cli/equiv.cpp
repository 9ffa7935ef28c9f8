#include "commands.h"
#include "question.h"

#include <kavel/calls/kavel.h>
#include <kavel/core/nwtypes.h>

void set_equiv_command(CLI::App& app) {
    // An unknown name would read as "not equivalent"; both must exist. The other object may be of any type.
    cli::addQuestion(app, {"equiv",
                           "Whether a user is security equivalent to another object",
                           {"NAME", "User name", "name", "User", nwtypes::OT_USER},
                           {"OTHER", "User or group the user may be equivalent to", "equivalent", "Equivalent to", {}},
                           "Security equivalent",
                           [](std::uint32_t conn, const std::string& name, const std::string& other) {
                               return kavel::secureEquiv(conn, name, other);
                           }});
}
