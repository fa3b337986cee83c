#pragma once

// Files of the pools beyond the Z and U files, made with the odds maker, and
// the parts the reader should give for them.

#include <vector>

#include "oddsfile/file_kind.h"
#include "oddsfile/odds_file_parts.h"
#include "oddsfile/odds_file_writer.h"
#include "tools/odds_maker.h"

namespace pool_files {

using oddsfile::Pool;

struct PoolKind {
  oddsfile::Pool pool;
  oddsfile::FileKind kind;
};

inline constexpr PoolKind kPoolKinds[] = {
    {oddsfile::Pool::Wide, oddsfile::FileKind::W},
    {oddsfile::Pool::Exacta, oddsfile::FileKind::E},
    {oddsfile::Pool::Trio, oddsfile::FileKind::T},
    {oddsfile::Pool::Trifecta, oddsfile::FileKind::S},
    {oddsfile::Pool::BracketExacta, oddsfile::FileKind::B},
};

oddsfile::FileKind KindOf(oddsfile::Pool pool);

// A header of the race's numbers at their widest, for a horse count.
odds_maker::Header FullHeader(int horses);

// Every combination a pool of `horses` horses sells (of 8 brackets for the
// bracket exacta, whatever the count), in its order. Their odds count down
// from the field's largest value in tenths, so no two are alike; among them
// every status, each with the odds it holds, and a wide record whose low end
// too is at the largest.
odds_maker::CombinationFile FullFile(oddsfile::Pool pool, int horses);

// The sales of all nine pools, the largest filling its 15 columns, one of
// them 0.
odds_maker::TotalsFile FullTotals();

// The sections as the reader gives them and the writer takes them.
std::vector<std::vector<oddsfile::OddsRecord>> SectionsOf(const odds_maker::CombinationFile& file);
std::vector<std::vector<oddsfile::OddsRecord>> SectionsOf(const odds_maker::TotalsFile& file);

oddsfile::HeaderValues ValuesOf(const odds_maker::Header& header);

}  // namespace pool_files
