#pragma once
// Play across machines: reliable, ordered messages to and from the others.

#include <cstddef>

// ---- Machines: messages to and from other machines ----------------------

// The most machines a host serves at once: one for each other wizard, one for
// each watcher, and one more, so that a machine that comes when every place
// is taken can be told so.
constexpr int NETMACHINES = 16;
constexpr int NETPERADDRESS = 4; // machines one address may hold on a host at once
constexpr int NETALL = -1;       // netsend to every machine
constexpr int NETTIMEOUTMS = 10000; // a machine from which nothing at all has come this long is lost
constexpr int NETRESENDMS = 1000;   // the longest ENet waits before it sends a message again
constexpr int NETGOODBYEMS = 300;   // netclose waits at most this long for the goodbyes
// The largest message ENet gathers from another machine; the game's own
// bound is far smaller, and a message between the two is seen and refused.
// One above it is not gathered at all, and comes as a message of its size
// without its bytes, so that it is refused as well.
constexpr std::size_t NETMESSAGELIMIT = 64 * 1024;

// CONNECTED, MESSAGE and LOST name a machine by number (a joiner's host is
// 0); TURNEDAWAY is a machine that asked to connect to the host and was not
// let in. A message's bytes are valid until the next netpoll.
enum class NetEvent { NONE, CONNECTED, MESSAGE, LOST, TURNEDAWAY };
struct NetNews {
    NetEvent what;
    int machine;
    const unsigned char* data;
    std::size_t size;
    const char* why;             // LOST: the layer's own reason for the cut, or null
                                 // for a machine that went; TURNEDAWAY: why, with its address
};

// Each returns why it cannot, or null. Hosting listens on port, on every
// address or on the one named; joining starts to connect, and the
// connection, or its loss, comes as an event.
const char* nethost(const char* address, int port);
const char* netjoin(const char* address, int port);
bool netpoll(NetNews& news);     // the next event, without waiting; false when there is none
void netsend(int machine, const void* data, std::size_t size); // reliable and in order, or NETALL
void netwelcome(int machine);    // that machine let in: it keeps its place when one is wanted
void netdrop(int machine);       // that machine cut off: what was sent to it goes, nothing more is taken
std::size_t netbacklog(int machine); // messages sent to that machine and not yet acknowledged
void netclose();                 // the goodbyes said, every connection closed, the router's opening closed

// Asks the router in front of this machine, on a thread of its own, to let
// UDP port `port` be reached from outside (NAT-PMP, then UPnP), and keeps
// that opening renewed until netclose. Once the window shows: it never
// holds the game.
void netaskrouter(int port);
// What a host shows about being reached: that the router is being asked, how
// the others join, or what to forward by hand; empty when the router was not
// asked. The first look after the answer, or after the wait for it is given
// up, also says it in one line on standard error.
const char* netinvitation();
// A host's own addresses with its port, as the others on its network give
// them to --join: the one it listens on, or every IPv4 address of an
// interface that is up, the loopback last; empty unless hosting.
const char* netaddresses();
