// The page's proof of a shared run, built for the browser as a module of its own that runs in a
// Web Worker (web/prove-worker.js wires it to the page's messages; web/share.js starts it only for
// a page opened with a #run= link). It is the verifier's own check, ProveRunText: the mission
// watched on the headless platform from a fresh start, the game's record compared with the link's.
// A long run takes the worker a while; the page stays free meanwhile and offers the run only once
// it has passed.
#include <cstddef>
#include <string>

#include "driver/replay.h"
#include "platform/web/page_contract.h"
#include "share/run_link.h"

namespace {

std::string reason;  // why the latest text was refused; the worker copies it at once

}  // namespace

// What each of these answers is in the contract with the page, which is also what exports them.
int pulsewake_prove_limit() { return static_cast<int>(kMaxRunLinkChars); }

int pulsewake_prove(const char* text) {
  const RunProof proof = ProveRunText(text ? text : "");
  reason = proof.error;
  if (proof.ok) return proof.record.difficulty;
  return proof.newer ? -2 : -1;
}

const char* pulsewake_prove_error() { return reason.c_str(); }
