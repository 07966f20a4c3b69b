// The catalogue's change number (DB::Catalogue::GetCatalogueVersion), internal to BoltDB.
//
// Every write that may change a record of a catalogue set or the sets' names passes its answer through
// catalogueChanged once its transaction has ended, failed or not (a failed write changed nothing, and one
// more number costs a reader one more decode). The number counts in the process, whichever BoltDB wrote:
// only the process holding the file writes it.
//
// Thread safety: any thread; a reader that reads the number and then begins its transaction sees at least
// every write whose number it read.
#pragma once

#include <cstdint>
#include <utility>

namespace BoltDB {

void noteCatalogueChange();
std::uint64_t catalogueVersion();

// Notes the change and hands the write's answer on.
template <class Answer>
Answer catalogueChanged(Answer answer) {
  noteCatalogueChange();
  return answer;
}

}  // namespace BoltDB
