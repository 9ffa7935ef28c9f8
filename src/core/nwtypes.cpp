#include <kavel/core/nwtypes.h>

#include <array>

namespace nwtypes {
namespace {

constexpr std::array<std::uint16_t, 17> kObjTypeCodes = {
    0,           OT_USER,           OT_USER_GROUP,  OT_PRINT_QUEUE,     OT_FILE_SERVER,         OT_JOB_SERVER,
    OT_GATEWAY,  OT_PRINT_SERVER,   OT_ARCHIVE_QUEUE, OT_ARCHIVE_SERVER, OT_JOB_QUEUE,          OT_ADMINISTRATION,
    OT_NAS_SNA_GATEWAY, OT_REMOTE_BRIDGE_SERVER, OT_TCPIP_GATEWAY, 0, 0,
};

}  // namespace

std::uint16_t objTypeCode(TNWObjType type) {
    return type < kObjTypeCodes.size() ? kObjTypeCodes[type] : 0;
}

std::optional<TNWObjType> objTypeFromCode(std::uint16_t code) {
    if (code == 0) return std::nullopt;
    for (std::size_t i = nwObjTypeUser; i <= nwObjTypeTCPIPGateway; ++i)
        if (kObjTypeCodes[i] == code) return static_cast<TNWObjType>(i);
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
