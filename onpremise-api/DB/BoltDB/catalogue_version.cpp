/*
 * Keeps one process-wide atomic counter of catalogue changes; the release half of each increment
 * pairs with the acquire load that readers use.
 */
#include "onpremise-api/DB/BoltDB/catalogue_version.h"

#include <atomic>

#include "onpremise-api/DB/BoltDB/catalogue_store.h"

namespace BoltDB {
namespace {

std::atomic<std::uint64_t> changes{0};

}  // namespace

void noteCatalogueChange() { changes.fetch_add(1, std::memory_order_acq_rel); }

std::uint64_t catalogueVersion() { return changes.load(std::memory_order_acquire); }

std::uint64_t CatalogueStore::GetCatalogueVersion() { return catalogueVersion(); }

}  // namespace BoltDB
