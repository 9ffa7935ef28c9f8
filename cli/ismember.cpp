#include "commands.h"
#include "question.h"

#include <kavel/calls/kavel.h>
#include <kavel/core/nwtypes.h>

void set_ismember_command(CLI::App& app) {
    // The membership test answers "no" for unknown names too, so both must exist first.
    cli::addQuestion(app, {"ismember",
                           "Whether a user is a member of a group",
                           {"NAME", "User name", "name", "User", nwtypes::OT_USER},
                           {"GROUP", "Group name", "group", "Group", nwtypes::OT_USER_GROUP},
                           "Member",
                           [](std::uint32_t conn, const std::string& name, const std::string& group) {
                               return kavel::isMember(conn, name, group);
                           }});
}
