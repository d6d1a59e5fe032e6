/*
 * Tests how numbered wave files are gathered from several directories into one list, and how the
 * list's buffers are shared and replaced. Directories are added first and rescan then fills the
 * list, from which entries are found by number and read. The buffer tests cover samples borrowed
 * from the physical model, blocks swapped while a SampleReadGuard is held, and colours pointed at
 * another buffer for a while.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "sound/phm_samples.h"
#include "sound/wave_samples.h"
#include "tests/sound/samples/wave_fixture.h"
#include "tests/support/capture.h"

namespace {

// A list with its own directories, like the program's.
struct Lists : SampleLists {
  // last is the index of the last entry, not a count: it is -1 for an empty list, and the loop
  // then yields nothing.
  std::vector<int> numbers() const {
    std::vector<int> v;
    for (int i = 0; i <= samples.last; ++i) v.push_back(samples.files[i].number);
    return v;
  }
};

// n sets both the length and the step of the ramp, so the content tells which file was read: 12
// gives twelve samples, -30000, -29988 and so on.
void put_wave(const TempDir& dir, const std::string& name, int n) {
  WaveFields w;
  w.samples = ramp(n, n);
  write_file(dir.file(name), wave_bytes(w));
}

TEST(SampleFileNumber, NamesMustStartWithADigitAndEndInDotWav) {
  struct Case {
    const char* name;
    bool ok;
    int number;
  } cases[] = {{"12bass.wav", true, 12}, {"7.wav", true, 7},      {"bass12.wav", false, 0},
               {"12.WAV", false, 0},     {"3a.wav.bak", false, 0}, {"4b.wave", false, 0},
               {"5.tar.wav", true, 5},   {"99999999999x.wav", true, 2147483647}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The number is compared only for accepted names. Digits beyond the int range stop at
    // 2147483647, as the last case shows.
    int nr = -1;
    EXPECT_EQ(sample_file_number(c.name, &nr), c.ok);
    if (c.ok) {
      EXPECT_EQ(nr, c.number);
    }
  }
}

TEST(SampleDirs, ScanFindsNumberedFilesSortedPerDirectory) {
  TempDir a, b;
  put_wave(a, "12bass.wav", 12);
  put_wave(a, "3snare.wav", 3);
  put_wave(a, "bass12.wav", 1);
  put_wave(a, "12.WAV", 1);
  put_wave(b, "1hat.wav", 1);
  // Shares number 12 with the other directory's file but has 20 samples, so the length read below
  // tells the two apart.
  put_wave(b, "12alt.wav", 20);
  Lists l;
  ASSERT_TRUE(l.dirs.add_dir(a.path.c_str()));
  ASSERT_TRUE(l.dirs.add_dir(b.path.c_str()));
  MessageCapture alerts;
  ASSERT_TRUE(l.dirs.rescan());
  EXPECT_TRUE(alerts.copy().empty());
  // Each directory's entries sorted by number, the first directory first.
  EXPECT_EQ(l.numbers(), (std::vector<int>{3, 12, 1, 12}));
  EXPECT_EQ(l.samples.files[2].colour, SampleListColour::green);
  // The first file of a number wins; it is read with its samples.
  int i = l.samples.find(12);
  // The list runs 3, 12, 1, 12, so the first 12 is at index 1 and the one from the second
  // directory at index 3.
  ASSERT_EQ(i, 1);
  EXPECT_STREQ(l.samples.files[i].name, "12bass.wav");
  WaveBuf buf;
  ASSERT_TRUE(l.samples.read(i, &buf));
  std::vector<int16_t> want = ramp(12, 12);
  ASSERT_EQ(buf.length(), 12);
  EXPECT_TRUE(std::equal(want.begin(), want.end(), buf.data()->samples));
  EXPECT_EQ(l.samples.find(4), -1);
}

TEST(SampleDirs, PresetDirectoriesKeepTheirColours) {
  Lists l;
  ASSERT_TRUE(l.dirs.add_dir("."));
  ASSERT_TRUE(l.dirs.add_dir(shared_sample_dir().c_str()));
  ASSERT_TRUE(l.dirs.add_dir("/tmp"));
  EXPECT_EQ(l.dirs.dirs[0].colour, SampleListColour::black);
  EXPECT_EQ(l.dirs.dirs[1].colour, SampleListColour::blue);
  EXPECT_EQ(l.dirs.dirs[2].colour, SampleListColour::green);
  MessageCapture alerts;
  // Three directories are the most the list takes; the fourth is refused with a message and last
  // stays at 2.
  EXPECT_FALSE(l.dirs.add_dir("/var"));
  EXPECT_TRUE(alerts.has("add_dir: > 3 directories"));
  EXPECT_EQ(l.dirs.last, 2);
  // Clearing the directories empties the sample list as well, so both indices return to -1.
  l.dirs.clear();
  EXPECT_EQ(l.dirs.last, -1);
  EXPECT_EQ(l.samples.last, -1);
  // A directory too long for any sample path is refused, not cut.
  EXPECT_FALSE(l.dirs.add_dir(std::string(max_sample_path + 1, 'd').c_str()));
  EXPECT_EQ(l.dirs.last, -1);
}

TEST(SampleDirs, MissingDirectoriesAreReportedAndTheRestScanned) {
  TempDir a;
  put_wave(a, "5kick.wav", 5);
  write_file(a.file("plain"), "x");
  Lists l;
  l.dirs.add_dir(a.file("gone").c_str());
  l.dirs.add_dir(a.file("plain").c_str());  // not a directory
  l.dirs.add_dir(a.path.c_str());
  MessageCapture alerts;
  // Each unreadable directory gives its own message and the scan goes on; one usable file is
  // enough for success.
  EXPECT_TRUE(l.dirs.rescan());
  EXPECT_TRUE(alerts.has("dir " + a.file("gone") + " not accessable"));
  EXPECT_TRUE(alerts.has("dir " + a.file("plain") + " not accessable"));
  EXPECT_EQ(l.numbers(), std::vector<int>{5});

  // With nothing but a missing directory the scan fails and the list stays empty.
  Lists empty;
  empty.dirs.add_dir(a.file("gone").c_str());
  EXPECT_FALSE(empty.dirs.rescan());
  EXPECT_TRUE(alerts.has("no wave files found"));
  EXPECT_EQ(empty.samples.last, -1);
}

TEST(SampleDirs, MoreThanAHundredFilesKeepTheLowestNumbers) {
  TempDir a, b;
  // Created in descending order so the directory order differs from the sort.
  for (int n = 104; n >= 0; --n) write_file(a.file(std::to_string(n) + "s.wav"), "");
  // Makes 106 files in the first directory, more than the list holds, so nothing from the second
  // one, not even its number 1, finds a place.
  write_file(a.file("50a.wav"), "");
  write_file(b.file("1extra.wav"), "");
  Lists l;
  l.dirs.add_dir(a.path.c_str());
  l.dirs.add_dir(b.path.c_str());
  MessageCapture alerts;
  EXPECT_TRUE(l.dirs.rescan());
  EXPECT_TRUE(alerts.has("files > 100"));
  ASSERT_EQ(l.samples.last, max_sample_files - 1);
  // Duplicate numbers are ordered by name: 50a before 50s.
  EXPECT_STREQ(l.samples.files[50].name, "50a.wav");
  EXPECT_STREQ(l.samples.files[51].name, "50s.wav");
  // The two files numbered 50 move the later ones up by one place: 51 is at index 52 and 98 at
  // index 99, the last.
  EXPECT_EQ(l.samples.files[99].number, 98);
  EXPECT_EQ(l.samples.find(1), 1);
  EXPECT_STREQ(l.samples.files[1].name, "1s.wav");
}

TEST(SampleBuffers, ColoursWithoutTheirOwnSampleTakeThePhysicalModel) {
  PhmSamples phm;
  ASSERT_TRUE(phm.render_all(20000));
  Lists l;
  TempDir a;
  put_wave(a, "2x.wav", 30);
  ASSERT_TRUE(read_wave_file(a.path.c_str(), "2x.wav", &l.samples.bufs[3]));
  l.samples.use_phm_defaults(phm);
  // The buffer points at the model's own block without owning it, while colour 3 keeps the 30
  // samples it read.
  EXPECT_EQ(l.samples.bufs[0].data(), phm.own[0].data());
  EXPECT_FALSE(l.samples.bufs[0].owned());
  EXPECT_EQ(l.samples.bufs[3].length(), 30);
  // Rendering the model again keeps the borrowed data alive and intact.
  std::vector<int16_t> before(l.samples.bufs[0].data()->samples,
                              l.samples.bufs[0].data()->samples + l.samples.bufs[0].length());
  colour_settings[0].phm_dirty = true;
  bool rendered = phm.render(0);
  // Put back before the assertion, so that a failed render does not leave the global setting
  // changed.
  colour_settings[0].phm_dirty = false;
  ASSERT_TRUE(rendered);
  // The model now has a new block, while the list still holds the earlier one with its samples
  // unchanged.
  EXPECT_NE(l.samples.bufs[0].data(), phm.own[0].data());
  EXPECT_TRUE(std::equal(before.begin(), before.end(), l.samples.bufs[0].data()->samples));
}

TEST(SampleBuffers, ReplacedDataLivesUntilNoReaderHoldsIt) {
  WaveBuf buf;
  buf.set(new_sample_data(100), true);
  // Frees what earlier swaps left waiting, so the count taken next is the base for the + 1 below.
  collect_retired_samples();
  int before = retired_sample_count();
  const SampleData* seen;
  {
    SampleReadGuard reading;
    seen = buf.data();
    // The block of 100 is retired, not freed, because the guard is still alive; seen therefore
    // stays valid until the inner block ends.
    buf.set(new_sample_data(10), true);  // swapped while the reader holds the old block
    EXPECT_EQ(retired_sample_count(), before + 1);
    EXPECT_EQ(seen->length, 100);  // still readable
    EXPECT_EQ(seen->samples[99], 0);
  }
  collect_retired_samples();
  EXPECT_EQ(retired_sample_count(), 0);
  EXPECT_EQ(buf.length(), 10);
}

TEST(SampleBuffers, SwapsWhileAnotherThreadPlaysNeverFreeUnderIt) {
  // A reader sums whole blocks as the mixer would while the GUI side keeps
  // replacing them; every block holds its own length in every sample.
  WaveBuf buf;
  // Filling n samples with the value n makes a block check itself: 64 samples of 64 add up to 64 *
  // 64 = 4096, and a length from one block with samples from another would not match.
  auto fill = [](int n) {
    SampleData* d = new_sample_data(n);
    for (int i = 0; i < n; ++i) d->samples[i] = static_cast<int16_t>(n);
    return d;
  };
  buf.set(fill(64), true);
  std::atomic<bool> done{false};
  std::atomic<long> bad{0}, reads{0};
  std::thread reader([&] {
    while (!done.load()) {
      // Taken anew in each round and before data() is read, so the block stays alive for the whole
      // sum and can be collected once the round is over.
      SampleReadGuard reading;
      const SampleData* d = buf.data();
      long sum = 0;
      for (int i = 0; i < d->length; ++i) sum += d->samples[i];
      if (sum != long(d->length) * d->length) bad.fetch_add(1);
      reads.fetch_add(1);
    }
  });
  // Makes at least 3000 swaps and goes on until the reader has finished 100 sums, so a reader
  // thread that starts late still overlaps with the swapping. The lengths run from 64 to 263.
  for (int k = 0; k < 3000 || reads.load() < 100; ++k) buf.set(fill(64 + k % 200), true);
  done = true;
  // After the join no guard is left, so the collection below can free every retired block and the
  // count must reach 0.
  reader.join();
  collect_retired_samples();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(retired_sample_count(), 0);
}

TEST(SampleBuffers, TimedSettingsPointAColourAtTheirOwnBuffer) {
  Lists l;
  WaveBuf record;
  record.set(new_sample_data(7), true);
  EXPECT_EQ(l.samples.current(2), &l.samples.bufs[2]);
  // Only the pointer for colour 2 changes; its own buffer stays as it was, and reset points back
  // to it.
  l.samples.use(2, &record);
  EXPECT_EQ(l.samples.current(2)->length(), 7);
  l.samples.reset();
  EXPECT_EQ(l.samples.current(2), &l.samples.bufs[2]);
}

}  // namespace
