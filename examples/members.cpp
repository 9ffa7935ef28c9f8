// Who am I, and who shares my groups? A first program over the library.
#include <cstdio>

#include <kavel/calls/kavel.h>
#include <kavel/server/NWServer.h>

int main() {
    kavel::TKavel client;  // loads the client and finds the primary connection
    if (!kavel::nwInit()) {
        std::fprintf(stderr, "no network: %s\n", client.getLastError().c_str());
        return 1;
    }
    const std::string me = kavel::whoAmI(0);  // 0: the primary connection
    NWServer::TNWServerInfo info;
    NWServer::getServerStats(0, info);
    std::printf("%s (%s) on %s, NetWare %s\n", me.c_str(), kavel::fullName(0, me).c_str(),
                info.ServerName.c_str(), info.Version.c_str());

    const kavel::TStringList groups = kavel::getMyGroups(0, me);
    for (const auto& group : groups) {
        std::printf("%s:", group.text.c_str());
        for (const auto& member : kavel::getMemberList(0, group.text, false)) std::printf(" %s", member.text.c_str());
        std::printf("\n");
    }
}
