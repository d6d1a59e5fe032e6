// Information fields: input line -> parsed record or message.
#include <gtest/gtest.h>

#include "tests/engraver/parse/parse_fixture.h"

namespace {

// Wraps a key value in the smallest tune that holds it.
Parsed key(const std::string& value) { return Parsed("X:1\nK:" + value + "\n"); }

TEST(KeyField, TonicsModesAndLimits) {
  struct Row {
    const char* value;
    // Negative counts are flats.
    int sharps;
    bool minor;
    const char* message;  // expected message start, or null for none
  };
  // The mode shifts the tonic's count: D has 2 sharps and mixolydian takes one away, so Dmix gives
  // 1. A result beyond 7 either way is moved by 12 to the equivalent key and reported: C#lyd is 7
  // + 1 = 8, then 8 - 12 = -4. An unrecognized key still gives a record, with 0 sharps.
  const Row rows[] = {
      {"C", 0, false, nullptr},       {"G", 1, false, nullptr},    {"Dmix", 1, false, nullptr},
      {"Am", 0, true, nullptr},       {"A minor", 0, true, nullptr}, {"E aeolian", 1, true, nullptr},
      {"C#", 7, false, nullptr},      {"Bb", -2, false, nullptr},  {"F", -1, false, nullptr},
      {"D DOR", 0, false, nullptr},   {"Fb", 4, false, "Too many sharps/flats"},
      {"C#lyd", -4, false, "Too many sharps/flats"}, {"Eb loc", -8 + 12, false, "Too many sharps/flats"},
      {"HP", 0, false, nullptr},      {"Hp", 2, false, nullptr},   {"Hx", 0, false, "Unknown bagpipe-like key"},
      {"d", 0, false, "Key not recognized"}, {"C foo", 0, false, "Unknown token in key specifier"},
      {"C octave=1", 0, false, nullptr},
  };
  for (const Row& r : rows) {
    Parsed p = key(r.value);
    const KeyData* k = p.data<KeyData>('K');
    ASSERT_TRUE(k) << r.value;
    EXPECT_EQ(k->sharps, r.sharps) << r.value;
    EXPECT_EQ(k->minor, r.minor) << r.value;
    // Prefixes are compared because a position follows the message. In the other branch front() is
    // evaluated only if the check fails, when the list is known not to be empty.
    if (r.message)
      EXPECT_TRUE(p.cap.has_prefix(r.message)) << r.value;
    else
      EXPECT_TRUE(p.cap.all().empty()) << r.value << ": " << p.cap.all().front();
  }
  EXPECT_TRUE(key("HP").data<KeyData>('K')->bagpipe);
  EXPECT_TRUE(key("").data<KeyData>('K')->empty);
  EXPECT_FALSE(key("C").data<KeyData>('K')->empty);
}

TEST(KeyField, ExplicitAccidentals) {
  Parsed p = key("D ^g _B =c' __e ^^f");
  const KeyData* k = p.data<KeyData>('K');
  ASSERT_TRUE(k);
  // The explicit accidentals are listed separately and leave the 2 sharps of D unchanged.
  EXPECT_EQ(k->sharps, 2);
  ASSERT_EQ(k->n_acc, 5);
  // Pitches count scale steps, seven to the octave: B is 22, g five steps higher is 27, and c' is
  // 30.
  EXPECT_EQ(k->acc_pitch[0], 27);  // g
  EXPECT_EQ(k->acc[0], acc_sharp);
  EXPECT_EQ(k->acc_pitch[1], 22);  // B
  EXPECT_EQ(k->acc[1], acc_flat);
  EXPECT_EQ(k->acc_pitch[2], 30);  // c'
  EXPECT_EQ(k->acc[2], acc_natural);
  EXPECT_EQ(k->acc[3], acc_dflat);
  EXPECT_EQ(k->acc[4], acc_dsharp);

  // Accidentals may stand without a tonic; the key then has 0 sharps.
  Parsed only = key("^f _b");
  EXPECT_EQ(only.data<KeyData>('K')->n_acc, 2);
  EXPECT_EQ(only.data<KeyData>('K')->sharps, 0);

  // One accidental more than the table holds: the extra one is reported and the earlier ones stay.
  Parsed nine = key("C ^a ^b ^c ^d ^e ^f ^g ^A ^B");
  EXPECT_EQ(nine.data<KeyData>('K')->n_acc, max_key_accidentals);
  EXPECT_TRUE(nine.cap.has_prefix("Too many accidentals"));
}

// One K: line gives two symbols, the key and, right after it, a clef. The clef words must not
// disturb the key's own sharps.
TEST(KeyField, ClefWordsMakeAClefAndEndTheHeader) {
  Parsed p("X:1\nK:G clef=bass\nabc\n");
  const AbcSymbol* c = p.kind(SymKind::clef);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->prev, p.field('K'));
  EXPECT_EQ(std::get<ClefData>(c->data).type, ClefType::bass);
  EXPECT_EQ(std::get<KeyData>(p.field('K')->data).sharps, 1);
  EXPECT_EQ(p.parser.state(), ParseState::body);
  // There is no L: field, so the length is the default 1/8.
  EXPECT_EQ(p.parser.unit_length(), 192);
}

TEST(UnitLengthField, ValuesAndMessages) {
  struct Row {
    const char* value;
    int length;
    const char* message;
  };
  // 1/8 is 192, so a whole note is 1536 and 1/512 is 3. 1/1024 would be 1.5, which an integer
  // cannot hold. 1/6 would come out whole, at 256, but is refused too. These rows fall back to
  // 1/8, whereas unreadable values change nothing.
  const Row rows[] = {
      {"1/8", 192, nullptr},
      {"1/4", 384, nullptr},
      {"1/512", 3, nullptr},
      {"1/6", 192, "Length incompatible with BASE, using 1/8"},
      {"1/12", 192, "Length incompatible with BASE, using 1/8"},
      {"1/1024", 192, "Length incompatible with BASE, using 1/8"},
      {"1/0", 192, "Length incompatible with BASE, using 1/8"},
      {"3/8", 192, "Incorrect unit note length, using 1/8"},
      {"x", 0, "Bad unit note length: unchanged"},
      {"1", 0, "Bad unit note length: unchanged"},
  };
  for (const Row& r : rows) {
    Parsed p("X:1\nL:" + std::string(r.value) + "\nK:C\n");
    const UnitLengthData* u = p.data<UnitLengthData>('L');
    // A length of 0 in the row means that the field must leave no record at all.
    if (r.length) {
      ASSERT_TRUE(u) << r.value;
      EXPECT_EQ(u->length, r.length) << r.value;
      EXPECT_EQ(p.parser.unit_length(), r.length) << r.value;
    } else {
      EXPECT_FALSE(u) << r.value;
    }
    if (r.message)
      EXPECT_TRUE(p.cap.has_prefix(r.message)) << r.value;
    else
      EXPECT_TRUE(p.cap.all().empty()) << r.value;
  }
}

// An L: before the first tune sets the document default, and the tune takes it over because it has
// no L: of its own.
TEST(UnitLengthField, OutsideATuneSetsTheDocumentDefault) {
  Parsed p("L:1/4\n\nX:1\nK:C\n");
  EXPECT_EQ(p.parser.document_unit_length(), 384);
  EXPECT_EQ(p.parser.unit_length(), 384);
}

TEST(MeterField, MeasureLengthsAndEntries) {
  struct Row {
    const char* value;
    int wmeasure;
    int entries;
    int unit;  // unit note length the meter gives the header
  };
  // Lengths use 1536 for a whole note: 2+3/8 is 5 * 192 = 960. In these rows a measure shorter
  // than 3/4 (1152) gives a unit of 1/16 (96), and the others give 1/8 (192). For 3/4+2/4 the
  // lengths add up, 1152 + 768 = 1920.
  const Row rows[] = {
      {"6/8", 1152, 1, 192}, {"2+3/8", 960, 1, 96},  {"C", 1536, 1, 192}, {"C|", 1536, 1, 192},
      {"none", 0, 0, 192},   {"2/4", 768, 1, 96},    {"3/4 2/4", 1920, 3, 192},
      {"3/4+2/4", 1920, 3, 192}, {"(2+3)/8", 0, 0, 0}, {"3 2/4", 1152, 1, 192},
  };
  for (const Row& r : rows) {
    Parsed p("X:1\nM:" + std::string(r.value) + "\nK:C\n");
    const MeterData* m = p.data<MeterData>('M');
    // A row with all three values 0 marks a meter that must be refused. "none" also has no entries
    // and no length, but its unit of 192 keeps it out of this branch.
    if (!r.entries && r.wmeasure == 0 && r.unit == 0) {
      EXPECT_FALSE(p.cap.all().empty()) << r.value;
      continue;
    }
    ASSERT_TRUE(m) << r.value << (p.cap.all().empty() ? "" : ": " + p.cap.all().front());
    EXPECT_EQ(m->wmeasure, r.wmeasure) << r.value;
    EXPECT_EQ(m->n_entries, r.entries) << r.value;
    EXPECT_EQ(p.parser.unit_length(), r.unit) << r.value;
  }
  Parsed p("X:1\nM:2+3/8\nK:C\n");
  // The top is stored as written, so the sum can be printed as 2+3 and not as 5.
  EXPECT_STREQ(p.data<MeterData>('M')->entries[0].top, "2+3");
  EXPECT_STREQ(p.data<MeterData>('M')->entries[0].bot, "8");
  Parsed cut("X:1\nM:C|\nK:C\n");
  EXPECT_STREQ(cut.data<MeterData>('M')->entries[0].top, "C|");
}

TEST(MeterField, Errors) {
  struct Row {
    const char* value;
    const char* message;
  };
  // The bad tops include a number too long for a 32-bit integer, and the bad bottoms a zero and a
  // missing one.
  const Row rows[] = {
      {"", "Empty meter string"},          {"x/4", "Cannot identify meter top"},
      {"3/0", "Cannot identify meter bottom"}, {"3/", "Cannot identify meter bottom"},
      {"3", "Cannot identify meter bottom"},   {"3/123", "Cannot identify meter bottom"},
      {"99999/1", "Cannot identify meter top"}, {"30/1", "Cannot identify meter top"},
      {"123456789012/4", "Cannot identify meter top"},
  };
  for (const Row& r : rows) {
    Parsed p("X:1\nM:" + std::string(r.value) + "\nK:C\n");
    EXPECT_TRUE(p.cap.has_prefix(r.message)) << r.value;
    // A refused meter leaves no record behind, unlike a refused key.
    EXPECT_FALSE(p.data<MeterData>('M')) << r.value;
  }
}

TEST(MeterField, ExtraEntriesAreIgnored) {
  std::string many;
  for (int i = 0; i < 30; ++i) many += "1/8 ";
  Parsed p("X:1\nM:" + many + "\nK:C\n");
  const MeterData* m = p.data<MeterData>('M');
  ASSERT_TRUE(m);
  EXPECT_EQ(m->n_entries, max_meter_entries);
  // The entries stop at the limit, but the measure length still adds up all 30 eighths.
  EXPECT_EQ(m->wmeasure, 30 * 192);
}

TEST(TempoField, BeatsTempoAndTexts) {
  // Several beats may come before the equals sign: 1/8 is 192 and 3/8 is 576. The next slot is 0,
  // which marks the end. The quoted texts are told apart by their place before or after the tempo.
  Parsed p("X:1\nQ:\"Allegro\" 1/8 3/8=120 \"fast\"\nK:C\n");
  const TempoData* t = p.data<TempoData>('Q');
  ASSERT_TRUE(t);
  EXPECT_STREQ(t->before, "Allegro");
  EXPECT_EQ(t->beats[0], 192);
  EXPECT_EQ(t->beats[1], 576);
  EXPECT_EQ(t->beats[2], 0);
  EXPECT_EQ(t->bpm, 120);
  EXPECT_STREQ(t->after, "fast");
  EXPECT_TRUE(p.cap.all().empty());

  // A bare number sets the tempo and leaves the beats empty; the unit length is not filled in.
  Parsed bare("X:1\nL:1/4\nQ:100\nK:C\n");
  EXPECT_EQ(bare.data<TempoData>('Q')->bpm, 100);
  EXPECT_EQ(bare.data<TempoData>('Q')->beats[0], 0);
  // The beat C stands for one unit note, here 1/4, so 384.
  Parsed unit("X:1\nL:1/4\nQ:C=90\nK:C\n");
  EXPECT_EQ(unit.data<TempoData>('Q')->beats[0], 384);
  EXPECT_EQ(unit.data<TempoData>('Q')->bpm, 90);
}

// The cases are a zero denominator, a zero numerator, too many beats, and a tempo below and above
// the range. A record has to exist even then.
TEST(TempoField, InvalidTempoIsReportedAndStored) {
  for (const char* v : {"1/0=60", "0/4=60", "1/4 1/4 1/4 1/4 1/4=60", "1/4=-5", "1/4=99999"}) {
    Parsed p("X:1\nQ:" + std::string(v) + "\nK:C\n");
    EXPECT_TRUE(p.cap.has_prefix("Invalid tempo")) << v;
    EXPECT_TRUE(p.data<TempoData>('Q')) << v;
  }
}

TEST(UserDecoField, LettersAndNames) {
  // The name may stand between exclamation marks or double quotes, with blanks around the equals
  // sign.
  Parsed p("X:1\nU:T=!trill!\nU:M = \"mordent\"\nU:N=!trill!\nK:C\n");
  const UserDecoData* t = p.data<UserDecoData>('U', 0);
  const UserDecoData* m = p.data<UserDecoData>('U', 1);
  const UserDecoData* n = p.data<UserDecoData>('U', 2);
  ASSERT_TRUE(t && m && n);
  EXPECT_EQ(t->letter, 'T');
  EXPECT_STREQ(p.parser.deco_name(t->deco), "trill");
  EXPECT_STREQ(p.parser.deco_name(m->deco), "mordent");
  // Equal names share one number, so two letters can stand for the same decoration.
  EXPECT_EQ(n->deco, t->deco);
  EXPECT_EQ(p.parser.char_class('T'), class_deco_letter);
  // Bytes above the ASCII range must be valid arguments and have class 0.
  EXPECT_EQ(p.parser.char_class(0xC3), 0);
}

TEST(UserDecoField, BadLettersAndUnterminatedNames) {
  // The two bytes are one UTF-8 letter; the parser sees the first of them, which is not a letter
  // it accepts.
  Parsed utf("X:1\nU:\xC3\xA9=!trill!\nK:C\n");
  EXPECT_TRUE(utf.cap.has_prefix("Bad letter in U: field"));
  EXPECT_FALSE(utf.data<UserDecoData>('U'));
  Parsed open("X:1\nU:T=!trill\nK:C\n");
  EXPECT_TRUE(open.cap.has_prefix("Decoration not terminated"));
}

TEST(UserDecoField, TableOfNamesIsBounded) {
  std::string doc = "X:1\n";
  // The letter stays the same and the name changes, so each line asks for a new entry in the name
  // table.
  for (int i = 0; i < 130; ++i) doc += "U:T=!d" + std::to_string(i) + "!\n";
  Parsed p(doc + "K:C\n");
  EXPECT_TRUE(p.cap.has_prefix("Too many decoration types"));
  // A name that no longer fits gets number 0, while the 127th name still gets 127.
  EXPECT_EQ(p.data<UserDecoData>('U', 129)->deco, 0);
  EXPECT_EQ(p.data<UserDecoData>('U', 126)->deco, 127);
}

TEST(VoiceField, NamesClefsAndWords) {
  // The first word is the voice's name, subname= gives the short name and name= the full one,
  // quoted because of its blank. The clef word becomes a separate symbol after the field.
  Parsed p("X:1\nK:C\nV:T2 clef=bass subname=Bar name=\"Tenor Two\" merge down\n");
  const VoiceData* v = p.data<VoiceData>('V');
  ASSERT_TRUE(v);
  EXPECT_STREQ(v->name, "T2");
  EXPECT_STREQ(v->short_name, "Bar");
  EXPECT_STREQ(v->full_name, "Tenor Two");
  EXPECT_TRUE(v->merge);
  EXPECT_EQ(v->stem, StemDir::down);
  const AbcSymbol* c = p.kind(SymKind::clef);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->prev, p.field('V'));
  EXPECT_EQ(std::get<ClefData>(c->data).type, ClefType::bass);
  EXPECT_EQ(std::get<ClefData>(c->data).line, 4);
  EXPECT_TRUE(p.cap.all().empty());
}

// Music before any V: field already uses voice 0, which then gets the name "1". V:A must therefore
// become voice 1 and not take over that first music.
TEST(VoiceField, VoiceZeroIsNamedWhenMusicCameFirst) {
  Parsed p("X:1\nK:C\nabc|\nV:A\n");
  EXPECT_EQ(p.parser.voice_count(), 2);
  EXPECT_STREQ(p.parser.voice(0).name, "1");
  EXPECT_EQ(p.data<VoiceData>('V')->index, 1);
}

// Voices past the limit are reported but still get a valid index, so later code can use it
// unchecked as a table position. The last record is shared and takes the newest name, v32.
TEST(VoiceField, ThirtyThirdVoiceSharesTheLastRecord) {
  std::string doc = "X:1\nK:C\n";
  for (int i = 0; i < 33; ++i) doc += "V:v" + std::to_string(i) + "\n";
  Parsed p(doc);
  EXPECT_TRUE(p.cap.has_prefix("Too many voices"));
  EXPECT_EQ(p.parser.voice_count(), max_voices);
  EXPECT_EQ(p.data<VoiceData>('V', 32)->index, max_voices - 1);
  EXPECT_STREQ(p.parser.voice(max_voices - 1).name, "v32");
}

// A word with an equals sign is not taken as the name. The whole field is then dropped: no voice
// is made, and its clef word gives no symbol.
TEST(VoiceField, NoNameIsReportedAndIgnored) {
  Parsed p("X:1\nK:C\nV: clef=bass\n");
  EXPECT_TRUE(p.cap.has_prefix("No voice name in V: field"));
  EXPECT_FALSE(p.data<VoiceData>('V'));
  EXPECT_FALSE(p.kind(SymKind::clef));
  EXPECT_EQ(p.parser.voice_count(), 0);
}

TEST(VoiceField, MusicAfterTheFieldGoesToTheScanner) {
  // Static so that the hook can use it without capturing it. It is cleared first because its
  // contents would survive into a repeated run of the test.
  static std::vector<std::string> lines;
  lines.clear();
  // Starts with an empty document, so that the hook is in place before the real text is parsed.
  Parsed p("");
  p.parser.music_hook = [](AbcParser&, AbcTune*, std::string_view l) {
    lines.emplace_back(l);
    return false;
  };
  p.parser.parse_text("X:1\nK:C\nV:1 clef=treble abc|\nV:2\ndef|\n%%text x\nX:2\nK:C\nz|\n");
  // When music follows on the V: line, the hook gets the rest of the line, clef word included. The
  // %%text line does not reach it, and music of the second tune does.
  EXPECT_EQ(lines, (std::vector<std::string>{"clef=treble abc|", "def|", "z|"}));
}

TEST(ClefWords, Table) {
  struct Row {
    const char* words;
    ClefType type;
    int line;
    int octave;
    int transpose;
    bool invisible;
    bool by_name;
  };
  const Row rows[] = {
      {"clef=G", ClefType::treble, 2, 0, 0, false, false},
      {"clef=F", ClefType::bass, 4, 0, -7, false, false},
      {"clef=c", ClefType::c_clef, 3, 0, -7, false, false},
      {"clef=f", ClefType::bass, 4, 0, -14, false, false},
      {"clef=P", ClefType::perc, 2, 0, 0, false, false},
      {"clef=G,", ClefType::treble, 2, 0, 7, false, false},
      {"clef=G'", ClefType::treble, 2, 0, -7, false, false},
      {"clef=f,,,,,,,,,", ClefType::bass, 4, 0, max_transpose, false, false},
      {"clef=bass", ClefType::bass, 4, 0, 0, false, true},
      {"bass3", ClefType::bass, 3, 0, 0, false, true},
      {"alto", ClefType::c_clef, 3, 0, 0, false, true},
      {"tenor", ClefType::c_clef, 4, 0, 0, false, true},
      {"treble+8", ClefType::treble, 2, 1, 0, false, false},
      {"treble1-8", ClefType::treble, 1, -1, 0, false, false},
      {"perc", ClefType::perc, 2, 0, 0, false, false},
      {"none", ClefType::treble, 2, 0, 0, true, false},
      {"clef=xyz", ClefType::treble, 2, 0, 0, true, false},
      {"middle=B", ClefType::treble, 2, 0, 0, false, false},
      {"middle=d", ClefType::treble, 1, 0, 0, false, false},
      {"bass middle=D,", ClefType::bass, 4, 0, 0, false, false},
      {"alto middle=C", ClefType::c_clef, 3, 0, 0, false, false},
      {"middle=B,,,,,,,,,,,,", ClefType::treble, 1, 0, max_transpose, false, false},
  };
  for (const Row& r : rows) {
    Parsed p("X:1\nK:C " + std::string(r.words) + "\n");
    const AbcSymbol* s = p.kind(SymKind::clef);
    ASSERT_TRUE(s) << r.words;
    const ClefData& c = std::get<ClefData>(s->data);
    EXPECT_EQ(c.type, r.type) << r.words;
    EXPECT_EQ(c.line, r.line) << r.words;
    EXPECT_EQ(c.octave, r.octave) << r.words;
    EXPECT_EQ(c.transpose, r.transpose) << r.words;
    EXPECT_EQ(c.invisible, r.invisible) << r.words;
    EXPECT_EQ(c.by_name, r.by_name) << r.words;
    // Even clef=xyz gives no message; it makes an invisible treble clef, just as none does.
    EXPECT_TRUE(p.cap.all().empty()) << r.words;
    // The clef in the key line also sets the transposition of voice 0, although there is no V:
    // field.
    EXPECT_EQ(p.parser.voice(0).transpose, r.transpose) << r.words;
  }
}

TEST(ClefWords, DoubleNamesAndMiddles) {
  Parsed names("X:1\nK:C bass treble\n");
  // The position is that of the second name: counted from 0, "treble" starts at 9 in "K:C bass
  // treble".
  EXPECT_TRUE(names.cap.has("Double clef name (line:2 char:9)"));
  Parsed middles("X:1\nK:C middle=B middle=c\n");
  EXPECT_TRUE(middles.cap.has_prefix("Double clef middle"));
}

TEST(StavesList, GroupsAndBrackets) {
  Parsed p("X:1\nK:C\n%%staves [(S A) (T B)] | {X Y}\n");
  const AbcSymbol* s = p.kind(SymKind::pseudo);
  ASSERT_TRUE(s);
  const StavesData* st = std::get<StavesData*>(s->data);
  ASSERT_EQ(st->n, 6);
  struct Row {
    const char* name;
    uint8_t flags;
  };
  // Signs are stored as flags on a neighbouring voice: an opening sign on the voice after it, a
  // closing sign or bar on the voice before it. Thus S carries both [ and (, and B carries ), ]
  // and the bar.
  const Row expect[] = {
      {"S", staves_open_bracket | staves_open_paren},
      {"A", staves_close_paren},
      {"T", staves_open_paren},
      {"B", staves_close_paren | staves_close_bracket | staves_bar},
      {"X", staves_open_brace},
      {"Y", staves_close_brace},
  };
  for (int i = 0; i < 6; ++i) {
    EXPECT_STREQ(st->entries[i].name, expect[i].name);
    EXPECT_EQ(st->entries[i].flags, expect[i].flags) << i;
  }
  EXPECT_EQ(st->entries[0].voice, 0);
  // The names in the list create their voices, so no V: field is needed first.
  EXPECT_EQ(p.parser.voice_count(), 6);
  EXPECT_TRUE(p.cap.all().empty());
}

TEST(StavesList, Errors) {
  // In turn: nested parentheses, crossed brackets, a close without an open, an open at the end, an
  // unknown character, and a bar with no voice before it.
  for (const char* list : {"((S A))", "[{S}]", ") S", "S (", "S # T", "[ | S ]"}) {
    Parsed p("X:1\nK:C\n%%staves " + std::string(list) + "\n");
    EXPECT_TRUE(p.cap.has_prefix("%%staves error")) << list;
  }
  // Parentheses directly inside a bracket are allowed, even when both enclose the same voices.
  Parsed ok("X:1\nK:C\n%%staves [(S A)]\n");
  EXPECT_TRUE(ok.cap.all().empty());
}

TEST(StavesList, ThirtyThreeEntriesKeepThirtyTwo) {
  std::string list;
  // The names repeat after 20, so the list limit is reached without also running into the limit on
  // voices.
  for (int i = 0; i < 33; ++i) list += "v" + std::to_string(i % 20) + " ";
  Parsed p("X:1\nK:C\n%%staves " + list + "\n");
  const StavesData* st = std::get<StavesData*>(p.kind(SymKind::pseudo)->data);
  EXPECT_EQ(st->n, max_staves_entries);
}

}  // namespace
