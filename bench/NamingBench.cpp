// SPDX-License-Identifier: GPL-3.0-or-later
// RebuildNames over 10,000 and 100,000 pending records, about 5 % of them sharing a shooting
// second with another, against composing the same names without the counter. The per-record
// time must stay flat from 10,000 to 100,000: the counter is a hash map, not a scan. The same
// with time shifts (one for all cameras, another of its own for one of the two cameras) must
// cost no more than 1.2x the rebuild without. A template of eight fields must cost at most
// 1.3x the preset pattern it stands beside (BM_RebuildNames): it is parsed once, then applied
// per record into one reused buffer.
#include "model/TFileInfoList.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

void Fill(TFileInfoList &list, int count)
{
    list.SetDatePattern("YYYYMMDD.HHMMSS");
    list.SetPrefix("IMG_");
    TDateTime start = 0;
    TryEncodeDateTime({2020, 1, 1, 0, 0, 0, 0}, start);
    for (int i = 0; i < count; ++i) {
        auto r = std::make_unique<TFileInfo>();
        r->IsValid = true;
        r->Status = TFileStatus::fsPending;
        r->HasExifDate = true;
        // Every twentieth record repeats the previous one's second.
        const int second = i % 20 == 19 ? i - 1 : i;
        r->ExifDate = start + second * 3.0 / 86400.0;
        r->Dir = "/photos/" + std::to_string(i / 1000) + "/";
        r->BaseName = "DSC" + std::to_string(i);
        r->Make = i % 2 == 0 ? "Canon" : "NIKON CORPORATION";
        r->CameraModel = i % 2 == 0 ? "Canon EOS 5D Mark IV" : "NIKON D750";
        r->Ext = ".jpg";
        list.AddRecord(std::move(r));
    }
}

void BM_RebuildNames(benchmark::State &state)
{
    TFileInfoList list;
    Fill(list, static_cast<int>(state.range(0)));
    for (auto _ : state)
        list.RebuildNames();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RebuildNamesShifted(benchmark::State &state)
{
    TFileInfoList list;
    Fill(list, static_cast<int>(state.range(0)));
    TTimeShiftTable shifts;
    shifts.SetForAll(-3600);
    shifts.SetForCamera("NIKON CORPORATION NIKON D750", 86400 + 120);
    list.SetTimeShifts(shifts);
    for (auto _ : state)
        list.RebuildNames();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RebuildNamesTemplate(benchmark::State &state)
{
    TFileInfoList list;
    Fill(list, static_cast<int>(state.range(0)));
    TNameTemplate eight;
    TNameTemplate::Parse("{YYYY}{MM}{DD}_{hh}{mm}{ss}.{ms}_{make|lower}", eight);
    list.SetTemplate(eight);
    for (auto _ : state)
        list.RebuildNames();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ComposeNamesBaseline(benchmark::State &state)
{
    TFileInfoList list;
    Fill(list, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (int i = 0; i < list.Count(); ++i)
            list.Item(i)->NewBaseName = list.ComposeName(*list.Item(i));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_ComposeNamesBaseline)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildNames)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildNamesTemplate)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildNamesShifted)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
