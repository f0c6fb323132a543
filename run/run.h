#pragma once
// The run: start-up, the new game's set-up and opening, the main loop and
// shutdown, and the one reset of every layer's state.

#include "play/play.h"

#include <functional>
#include <string_view>

// ---- Options from the command line -----------------------------------------

constexpr int FITSCALE = 0;      // winscale for --scale max: the largest the screen takes

// What the command line and the settings file ask for.
struct Options {
    int wantplayers = MAXWIZ;    // --players: wizards in the game; 8 without it
    int winscale = 1;            // --scale: window pixels per page pixel; 1 without it
    int nowindow = 0;            // 1 with --headless: computers alone, no window, no waiting
    int games = 0;               // --games: games to play headless; 0 without it
    int hostport = 0;            // --host: the port this machine hosts on; 0 without it
    char hostaddress[64] = {};   // --host: the one address it listens on; empty for every one
    unsigned remotes = 0;        // --remote: the wizards played from other machines, bit w for wizard w
    int turnlimit = 0;           // with --turn-seconds N: N; 0 without
    int norouter = 0;            // 1 with --no-router: the host asks no router to open its port
    int strangers = 0;           // 1 with --let-strangers-in: a seat kept for its player may go to another
    int joinport = 0;            // --join: the host's port; 0 without it
    char joinaddress[256] = {};  // --join: the host's name or address
    int keyplaces = 0;           // --keys: 1 for position, the letters by their place; 0 for letters
    char optionfault[200] = {};  // why the command line was refused
    char settingsfault[300] = {}; // why the settings file was refused; empty when it was not
};

// The game's seed, and how many times the dice were seeded from it.
struct Seeding {
    int seeded = 0;              // 1 with --seed: the game's seed is given, not the clock's
    unsigned seed = 0;           // the game's seed: --seed's number, else the clock's second
    unsigned reseeds = 0;        // reseeds of the dice so far in the game
};

inline Options commandline;
inline Seeding seeding;

inline constexpr auto& wantplayers = commandline.wantplayers;
inline constexpr auto& winscale = commandline.winscale;
inline constexpr auto& nowindow = commandline.nowindow;
inline constexpr auto& games = commandline.games;
inline constexpr auto& hostport = commandline.hostport;
inline constexpr auto& hostaddress = commandline.hostaddress;
inline constexpr auto& remotes = commandline.remotes;
inline constexpr auto& turnlimit = commandline.turnlimit;
inline constexpr auto& norouter = commandline.norouter;
inline constexpr auto& strangers = commandline.strangers;
inline constexpr auto& joinport = commandline.joinport;
inline constexpr auto& joinaddress = commandline.joinaddress;
inline constexpr auto& keyplaces = commandline.keyplaces;
inline constexpr auto& optionfault = commandline.optionfault;
inline constexpr auto& settingsfault = commandline.settingsfault;

inline constexpr auto& seeded = seeding.seeded;
inline constexpr auto& seed = seeding.seed;
inline constexpr auto& reseeds = seeding.reseeds;

extern const char* const GAMEVERSION; // the game's, as --version and a record name it

// ---- Numbers and lists of wizards, as the options and a record give them ---

// What is wrong with a word read as a number or as a wizard of a list.
enum class Misread { NONE, NOTNUMBER, OUTSIDE, NOTLEVEL, TWICE };

// A wizard of a list as read: its number's word, its level's word (empty
// without one), the wizard from 1 and its Level.
struct Listed {
    std::string_view number, levelname;
    long long wizard;
    int level;
};

Misread wholenumber(std::string_view text, long long lo, long long hi, long long& value);
                                 // digits alone, from lo to hi, into value
Misread listwizard(std::string_view entry, int wizards, int* set, int* levels, Listed& got);
                                 // "N", or "N:LEVEL" where levels is given (normal without
                                 // one), of wizards 1 to wizards: its flag set in set and its
                                 // level in levels; got says what was read
const char* levelchoice();       // the levels to choose from: "easy, normal, hard, expert or random"

// ---- Kept games ------------------------------------------------------------

// What the command line asks of a record: write one as the game is played,
// play one back in the window, check one without a window, or play one back
// unseen and go on from where it stopped. The record itself is read and
// written by run/record.h, and played back by run/playback.h.
enum class Keep { NONE, RECORD, REPLAY, CHECK, RESUME };
constexpr long long NOTURN = -(1LL << 62); // turnasked without --turn
// What is done with a record, and from which turn.
struct Keeping {
    Keep keeping = Keep::NONE;
    const char* keptfile = nullptr; // the record's FILE, as given
    const char* newfile = nullptr; // the record a game played on from a turn of FILE is written
                                 // into: --record's beside --resume --turn; null for FILE itself
    long long turnasked = NOTURN; // --turn: the turn a replay starts at, or a resumed game goes
                                 // on from; NOTURN without it, and once the record is played
    int tellkept = 0;            // 1 when an unfinished end says where the game is kept
    int continuing = 0;          // 1 with --continue: the last unfinished game kept is resumed
};
inline Keeping keepplan;

inline constexpr auto& keeping = keepplan.keeping;
inline constexpr auto& keptfile = keepplan.keptfile;
inline constexpr auto& newfile = keepplan.newfile;
inline constexpr auto& turnasked = keepplan.turnasked;
inline constexpr auto& tellkept = keepplan.tellkept;
inline constexpr auto& continuing = keepplan.continuing;

// ---- The new game's dice ---------------------------------------------------

// The numbers each pass of the set-up takes from the dice, in the order it
// draws them: the two ratings, then the colour and place of a "PLEASE WAIT".
// The tests replay the set-up by this table (facts.json for the scenarios).
enum SetupDraw { DRAWATT, DRAWDEF, DRAWCOLOUR, DRAWX, DRAWY, SETUPDRAWS };
constexpr int TOPRATING = 5;     // ratings are drawn from 1 to this
// The ratings of `count` wizards from numbers drawn one after another by
// `draw`, a pass of SETUPDRAWS each: a pair equal to the previous wizard's is
// drawn again. `pass` is given each pass's numbers. The passes drawn again.
using SetupPass = int[SETUPDRAWS];
int rollratings(int count, const std::function<int()>& draw, int (&att)[MAXWIZ], int (&def)[MAXWIZ],
                const std::function<void(const SetupPass&)>& pass);

// What the command line asks for.
enum class Asked { PLAY, HELP, VERSION, REFUSED };

void loadstate();                // every layer's variables back to their values at load;
                                 // the platform's own belong to initgraph and closegraph
void resetrun();                 // this layer's variables back to their values at load
Asked parseoptions(int argc, char** argv); // the options into the state above and play's
                                 // computer set; REFUSED leaves the reason in optionfault
const char* usage();             // the options, as --help shows them
Asked setting(std::string_view name, const char* value); // the default of option `name` from
                                 // the settings file; REFUSED leaves the reason in optionfault
const char* settingspath();      // the settings file's path; empty when there is no home
void readsettings();             // the options' defaults from the settings file, if there is
                                 // one; a bad line leaves the reason in settingsfault
bool fitscale();                 // --scale against the screen: max made the largest that
                                 // fits; a larger one refused, the reason in optionfault
Asked checkremotes();            // --remote against the game's wizards and the computer's; REFUSED says why
void useoptions();               // --scale, --seed and --hints handed on, before initgraph
long seededclock();              // the game's clock: seed, then one more at each reseed
const char* opennetwork();        // --host's port opened or --join's connection begun; why not, or null
void takesettings();             // a joiner's game as the host's settings make it
void menu();                     // wantplayers wizards, a step of 1 for the view keys
void start();                    // figures, metrics, ratings, squares, first view, opening
void start_thing();              // the opening: ten frames of the figures shrinking into place
void program();                  // menu, start, then frames and keys until the game ends
void endrun();                   // the closing line and the layer closed
int wizboard(int argc, char** argv); // the entry: options, the run and its exit status
