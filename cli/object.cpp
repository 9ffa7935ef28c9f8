/*
 * Registers the object command with its show subcommand, which prints one bindery object's name,
 * kind, ID, dynamic flag and security, then its properties. The kind comes from --type or is
 * looked up from the name; scanObject then reads the entry and getPropertyDetails lists every
 * property. Security bytes are spelled out as read and write access levels in plain output and
 * kept as hex in JSON; properties go into the JSON record or, in plain output, into a table after
 * the record.
 */
#include <kavel/bindery/NwProp.h>

#include "bindery_support.h"
#include "commands.h"
#include "common.h"
#include "output.h"

#include <iostream>

using namespace kavel::rtl;

namespace {

namespace b = cli::bindery;

// The access levels of the security nibbles, as NetWare names them.
std::string levelName(std::uint8_t level) {
    // Values outside the named levels print as their number, so an unknown nibble still shows.
    switch (level) {
        case nwrec::ACCESS_ANYONE: return "anyone";
        case nwrec::ACCESS_LOGGED: return "logged in";
        case nwrec::ACCESS_OBJECT: return "object";
        case nwrec::ACCESS_SUPERVISOR: return "supervisor";
        case nwrec::ACCESS_NETWARE: return "netware";
        default: return "level " + std::to_string(level);
    }
}

// The low nibble is read access and the high nibble write: 0x31 gives read from level 0x1 and
// write from level 0x3, followed by "(0x31)" in two hex digits.
std::string securityText(std::uint8_t security) {
    return "read: " + levelName(security & 0x0F) + ", write: " + levelName(security >> 4) + " (0x" +
           IntToHex(security, 2) + ")";
}

}  // namespace

void set_object_command(CLI::App& app) {
    auto* object = cli::addCommand(app, "object", "Bindery objects");
    object->require_subcommand(1);

    struct Show {
        std::string name, type, server;
    };
    auto o = std::make_shared<Show>();
    auto* show = cli::addCommand(*object, "show", "Type, ID, flags, security and properties of an object");
    show->add_option("NAME", o->name, "Object name")->required();
    show->add_option("-t,--type", o->type, "Object kind or code, when the name exists as several kinds");
    b::addServerOption(*show, o->server);
    show->callback([o] {
        const std::string name = cli::binderyName(o->name, "NAME");
        // 0 stands for no --type given; then requireType works out the name's kind itself.
        std::uint16_t type = 0;
        if (!o->type.empty()) {
            const std::optional<std::uint16_t> code = cli::requireTypeCode(o->type, "--type");
            type = *code;
        }
        cli::Session session;
        const b::Target target = b::connect(session, o->server);
        if (type == 0)
            type = b::requireType(target, name);
        else
            b::requireObject(target, name, type);
        NwProp::TNWObjectEntry entry;
        // Error codes are cleared just before scanObject so failProp reports this call's code.
        b::resetCodes();
        if (!NwProp::scanObject(target.conn, name, type, entry)) b::failProp("cannot read " + name + " on " + target.server);
        const TStringList properties = NwProp::getPropertyDetails(target.conn, name, "*");

        cli::Json list = cli::Json::array();
        for (const auto& p : properties) {
            // Each item's object packs three things: bits 8-15 are the property flags, bits 0-7
            // its security, bit 16 whether it has a value; 0x10231 gives flags 0x02, security 0x31
            // and hasValue true.
            const auto flags = static_cast<std::uint8_t>(p.object >> 8);
            const auto security = static_cast<std::uint8_t>(p.object);
            const bool set = flags & nwrec::PROPERTY_SET;
            const bool dynamic = flags & nwrec::PROPERTY_DYNAMIC;
            list.push_back({{"name", p.text},
                            {"kind", set ? "set" : "item"},
                            {"dynamic", dynamic},
                            {"security", "0x" + IntToHex(security, 2)},
                            {"hasValue", (p.object & 0x10000) != 0}});
        }
        cli::Record record;
        record.add("name", "Name", entry.name)
            .add("type", "Type", b::kindName(entry.type))
            .add("objectId", "Object ID", cli::objectIdText(entry.id))
            .add("server", "Server", target.server)
            .add("dynamic", "Dynamic", (entry.flags & nwrec::OBJECT_DYNAMIC) != 0)
            .add("security", "Security", cli::globals().json ? cli::Json("0x" + IntToHex(entry.security, 2))
                                                             : cli::Json(securityText(entry.security)));
        // JSON carries the properties inside the one document, hasValue included, which the plain
        // table leaves out.
        if (cli::globals().json) {
            record.add("properties", "Properties", list);
            record.print();
            return;
        }
        record.print();
        std::cout << '\n';
        cli::Table table({{"name", "Property"}, {"kind", "Kind"}, {"dynamic", "Dynamic"}, {"security", "Security"}});
        for (const auto& p : list) table.addRow({p["name"], p["kind"], p["dynamic"], p["security"]});
        table.print();
    });
}
