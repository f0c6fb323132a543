#pragma once
// Seats across machines: each joiner's seat has a secret the host gives it,
// which the joiner keeps, so that its player, lost, takes its wizard back and
// no other machine does, unless the host lets strangers in.

#include "play/messages.h"

inline unsigned char seatsecrets[MAXWIZ][SECRETBYTES]; // host: each wizard's seat's secret, all 0 for none
inline unsigned ownedseats;      // host: the wizards whose seats belong to the player holding the secret
inline int strangersin;          // host: 1 with --let-strangers-in: a kept seat goes to any machine
inline unsigned char joinsecret[SECRETBYTES]; // joiner: its seat's secret at this host, all 0 for none
// Called once a seat's secret is given, for the run to keep it: on the host
// when it makes one, on a joiner when the host's settings bring its own.
inline void (*onseats)();

bool nosecret(const unsigned char* secret); // whether every byte of a secret is 0
// The wizard, of the set, whose owned seat has this secret, or NOWIZ; none for no secret.
int seatof(const unsigned char* secret, unsigned among);
// The first wizard of the free set whose seat a machine without its secret may
// take: one that belongs to nobody, or with strangers let in any; NOWIZ if none.
int strangerseat(unsigned free);
// A new secret for wizard w's seat, which then belongs to whoever holds it;
// false, with the seat left as it was, when the system gave no randomness.
bool newseat(int w);
// The wizards named as a list, "Kib, Sum and Tob", into line of size bytes.
void namelist(unsigned set, char* line, std::size_t size);
void resetseats();               // no seat given, none kept, strangers kept out
