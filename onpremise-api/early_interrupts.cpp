// The interrupts (SIGINT, SIGTERM) blocked before the service's own static initialisers run.
//
// main takes the interrupts with one watcher thread once it has blocked them (main.cpp); an interrupt that
// comes before would end the process by its default action, killed by the signal instead of stopped in
// order with status 1. This constructor runs first among the executable's initialisers (priority 101, the
// first one left to programs), so from here on an interrupt waits for the watcher, which takes it: the
// executable's static initialisers (some 3 ms) are no longer a window. What comes before cannot be
// reached from the program: the dynamic loader maps, relocates and initialises the ~90 shared libraries
// first (some 30 ms, 22-40 ms measured on a loaded 32-core machine), and a signal then still ends the
// process. A parent that starts the service with the interrupts blocked (the mask is kept across exec)
// leaves no window at all.
#include <signal.h>

namespace {

__attribute__((constructor(101))) void blockInterruptsBeforeTheStaticInitialisers() {
  sigset_t interrupts;
  sigemptyset(&interrupts);
  sigaddset(&interrupts, SIGINT);
  sigaddset(&interrupts, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &interrupts, nullptr);
}

}  // namespace
