#!/usr/bin/python3
# The desktop's notification area as D-Bus sees it, for tests on a private
# session bus: a StatusNotifierItem watcher that is its own host, and the
# clicks a user makes on an icon in it.
#
#   tray_host_stand_in.py watch FILE
#       owns org.kde.StatusNotifierWatcher and says a host is there; writes
#       the items registered and still on the bus to FILE, one a line (the
#       file is replaced whole on every change). Runs until ended.
#   tray_host_stand_in.py items
#       prints the registered items, one a line.
#   tray_host_stand_in.py menu LABEL
#       chooses the entry LABEL ("&Minimera") in the menu of the first item,
#       as the host does for a click on it in the icon's menu.
#   tray_host_stand_in.py activate
#       a left click on the first item's icon (Activate).
#   tray_host_stand_in.py status
#       prints the first item's Status ("Active", "Passive").
#
# The session bus is DBUS_SESSION_BUS_ADDRESS. The one-shot commands fail
# (exit 1, the reason on stderr) when there is no item or no such entry.

import os
import sys

from gi.repository import Gio, GLib

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
ITEM_PATH = "/StatusNotifierItem"
MENU = "com.canonical.dbusmenu"

WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
</node>
"""


def watch(path):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    items = []  # [(item, bus name it lives on, watch id)]

    def write():
        with open(path + ".new", "w") as f:
            for item, _, _ in items:
                f.write(item + "\n")
        os.replace(path + ".new", path)

    def emit(signal, item):
        bus.emit_signal(None, WATCHER_PATH, WATCHER, signal, GLib.Variant("(s)", (item,)))

    def vanished(_connection, name):
        for entry in [e for e in items if e[1] == name]:
            items.remove(entry)
            Gio.bus_unwatch_name(entry[2])
            emit("StatusNotifierItemUnregistered", entry[0])
        write()

    def call(_connection, sender, _path, _interface, method, args, invocation):
        if method == "RegisterStatusNotifierItem":
            service = args.unpack()[0]
            # A bus name, or an object path on the caller's own connection.
            item, owner = (sender + service, sender) if service.startswith("/") else (service, service)
            if all(e[0] != item for e in items):
                watch_id = Gio.bus_watch_name_on_connection(bus, owner, Gio.BusNameWatcherFlags.NONE, None,
                                                            vanished)
                items.append((item, owner, watch_id))
                write()
                emit("StatusNotifierItemRegistered", item)
        invocation.return_value(None)

    def get(_connection, _sender, _path, _interface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", [e[0] for e in items])
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        if name == "ProtocolVersion":
            return GLib.Variant("i", 0)
        return None

    node = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML)
    bus.register_object(WATCHER_PATH, node.interfaces[0], call, get, None)
    write()
    loop = GLib.MainLoop()

    def lost(_connection, _name):
        print("could not own " + WATCHER, file=sys.stderr)
        loop.quit()

    Gio.bus_own_name_on_connection(bus, WATCHER, Gio.BusNameOwnerFlags.DO_NOT_QUEUE, None, lost)
    loop.run()
    return 1


def registered(bus):
    reply = bus.call_sync(WATCHER, WATCHER_PATH, "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", (WATCHER, "RegisteredStatusNotifierItems")), None,
                          Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack()[0]


def first_item(bus):
    items = registered(bus)
    if not items:
        raise SystemExit("no item is registered")
    item = items[0]
    # "name/path" for an item on a path of its own, the bus name alone otherwise.
    slash = item.find("/")
    return (item, ITEM_PATH) if slash < 0 else (item[:slash], item[slash:])


def labels(layout):
    """(id, label) of every entry under the layout (id, properties, children)."""
    entry_id, properties, children = layout
    found = []
    if "label" in properties:
        found.append((entry_id, properties["label"]))
    for child in children:
        found.extend(labels(child))
    return found


def choose(bus, wanted):
    name, path = first_item(bus)
    menu = bus.call_sync(name, path, "org.freedesktop.DBus.Properties", "Get", GLib.Variant("(ss)", (ITEM, "Menu")),
                         None, Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
    # What a host does when the menu opens, then the layout it draws.
    bus.call_sync(name, menu, MENU, "AboutToShow", GLib.Variant("(i)", (0,)), None, Gio.DBusCallFlags.NONE, 5000,
                  None)
    layout = bus.call_sync(name, menu, MENU, "GetLayout", GLib.Variant("(iias)", (0, -1, [])), None,
                           Gio.DBusCallFlags.NONE, 5000, None).unpack()[1]
    # The item writes its mnemonics with "_", a desktop's own form of "&".
    entries = labels(layout)
    for entry_id, label in entries:
        if label.replace("_", "&") == wanted:
            bus.call_sync(name, menu, MENU, "Event",
                          GLib.Variant("(isvu)", (entry_id, "clicked", GLib.Variant("i", 0), 0)), None,
                          Gio.DBusCallFlags.NONE, 5000, None)
            return 0
    raise SystemExit("no entry %r in the menu: %s" % (wanted, ", ".join(label for _, label in entries)))


def activate(bus):
    name, path = first_item(bus)
    bus.call_sync(name, path, ITEM, "Activate", GLib.Variant("(ii)", (0, 0)), None, Gio.DBusCallFlags.NONE, 5000,
                  None)
    return 0


def status(bus):
    name, path = first_item(bus)
    print(bus.call_sync(name, path, "org.freedesktop.DBus.Properties", "Get", GLib.Variant("(ss)", (ITEM, "Status")),
                        None, Gio.DBusCallFlags.NONE, 5000, None).unpack()[0])
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "watch":
        return watch(argv[2])
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    if len(argv) == 2 and argv[1] == "items":
        for item in registered(bus):
            print(item)
        return 0
    if len(argv) == 3 and argv[1] == "menu":
        return choose(bus, argv[2])
    if len(argv) == 2 and argv[1] == "activate":
        return activate(bus)
    if len(argv) == 2 and argv[1] == "status":
        return status(bus)
    print("usage: tray_host_stand_in.py watch FILE | items | menu LABEL | activate | status", file=sys.stderr)
    return 2


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except GLib.Error as error:
        print(error.message, file=sys.stderr)
        sys.exit(1)
