#include <kavel/core/nwtypes.h>

#include <iterator>

namespace nwtypes {
namespace {

constexpr int kBinderyKinds = nwObjTypeTCPIPGateway - nwObjTypeUser + 1;

// The bindery kinds of TNWObjType follow the table of bindery types entry by entry.
constexpr bool kindsFollowTheTable() {
    if (std::size(nwobj::BINDERY_TYPES) != kBinderyKinds) return false;
    const std::uint16_t anchors[][2] = {{nwObjTypeUser, nwobj::USER},
                                        {nwObjTypeJobQueue, nwobj::JOB_QUEUE},
                                        {nwObjTypeTCPIPGateway, nwobj::TCPIP_GATEWAY}};
    for (const auto& [kind, number] : anchors)
        if (nwobj::BINDERY_TYPES[kind - nwObjTypeUser].number != number) return false;
    return true;
}
static_assert(kindsFollowTheTable());

// The type number of a bindery kind; 0 for none, an NDS tree or a connected server.
std::uint16_t objTypeNumber(TNWObjType type) {
    if (type < nwObjTypeUser || type > nwObjTypeTCPIPGateway) return 0;
    return nwobj::BINDERY_TYPES[type - nwObjTypeUser].number;
}

}  // namespace

std::uint16_t objTypeCode(TNWObjType type) {
    const std::uint16_t number = objTypeNumber(type);
    return number == 0 ? 0 : nwobj::codeOf(number);
}

std::optional<TNWObjType> objTypeFromCode(std::uint16_t code) {
    const std::uint16_t number = nwobj::numberOf(code);
    for (int i = 0; i < kBinderyKinds; ++i)
        if (nwobj::BINDERY_TYPES[i].number == number) return static_cast<TNWObjType>(nwObjTypeUser + i);
    return std::nullopt;
}

std::uint16_t listTypeCode(TNWObjListType list) {
    switch (list) {
        case nwlUser: return OT_USER;
        case nwlGroup: return OT_USER_GROUP;
        case nwlPrintQ: return OT_PRINT_QUEUE;
        case nwlFileServer: return OT_FILE_SERVER;
        case nwlPrintServer: return OT_PRINT_SERVER;
        case nwlArchiveServer: return OT_ARCHIVE_SERVER;
        case nwlJobQueue: return OT_JOB_SERVER;  // the job server code, as the bindery lists job queues
        case nwlAdministration: return OT_ADMINISTRATION;
        case nwlNASSNAServer: return OT_NAS_SNA_GATEWAY;
        case nwlRemoteBridge: return OT_REMOTE_BRIDGE_SERVER;
        case nwlTCPIPGateway: return OT_TCPIP_GATEWAY;
        default: return 0;
    }
}

}  // namespace nwtypes
