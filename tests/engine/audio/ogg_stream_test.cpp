/*
 * Checks the two stream kinds behind the same decoder interface: OggStream, which decodes a whole
 * Ogg Vorbis file held in memory, and GeneratedStream, a ring buffer filled by code. A stream
 * describes the sound, and open() gives a decoder that holds the reading position. Reads count
 * frames, not samples, so a buffer needs frames times channels entries.
 */
#include "engine/audio/ogg_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/generated_stream.h"
#include "tests/support/ogg_maker.h"

namespace {

// Every frame the decoder gives until its end, in bounded reads.
long read_all(AudioDecoder& d, int channels) {
    std::vector<int16_t> buf(512 * channels);
    long total = 0;
    // The cap on reads makes a decoder that never reaches its end fail a check instead of hanging
    // the run.
    for (int i = 0; i < 100000 && !d.at_end(); ++i)
        total += d.read(buf.data(), 512);
    return total;
}

}  // namespace

TEST(OggStream, DecodesFormatLengthAndEveryFrame) {
    struct Case {
        int rate, channels;
        double secs;
    };
    for (auto c : {Case{22050, 1, 0.5}, Case{44100, 2, 0.25}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz x" << c.channels);
        auto s = OggStream::from_bytes(OggMaker::tone(c.secs, c.rate, c.channels), "t.ogg");
        ASSERT_TRUE(s);
        EXPECT_EQ(s->rate(), c.rate);
        EXPECT_EQ(s->channels(), c.channels);
        EXPECT_EQ(s->name(), "t.ogg");
        EXPECT_NEAR(s->length_s(), c.secs, 0.01);
        auto d = s->open();
        ASSERT_TRUE(d);
        // For the first case 0.5 s * 22050 = 11025 frames, give or take 10 ms of sound.
        EXPECT_NEAR(read_all(*d, c.channels), c.secs * c.rate, c.rate * 0.01);
        // Reading on after the end gives 0 frames. The 64 samples have room for 16 frames of
        // either case.
        EXPECT_EQ(d->read(std::vector<int16_t>(64).data(), 16), 0);
    }
}

TEST(OggStream, SeekPlaysFromTheOffsetAndBackToTheStart) {
    auto s = OggStream::from_bytes(OggMaker::tone(1.0));
    ASSERT_TRUE(s);
    auto d = s->open();
    ASSERT_TRUE(d->seek(0.75));
    EXPECT_NEAR(read_all(*d, 1), 0.25 * 22050, 50);
    EXPECT_TRUE(d->at_end());
    // The end is not final: seeking back clears it and the same decoder plays everything again.
    ASSERT_TRUE(d->seek(0.0));
    EXPECT_FALSE(d->at_end());
    EXPECT_NEAR(read_all(*d, 1), 22050, 50);
    // Past the end clamps to the end.
    ASSERT_TRUE(d->seek(50.0));
    EXPECT_EQ(read_all(*d, 1), 0);
}

TEST(OggStream, RefusesBytesThatAreNotOggVorbis) {
    EXPECT_FALSE(OggStream::from_bytes(""));
    // The right first four bytes are not enough without a valid page behind them.
    EXPECT_FALSE(OggStream::from_bytes("OggS not really a file at all, just some text"));
    EXPECT_FALSE(OggStream::from_bytes(std::string(4096, '\0')));
    const std::string good = OggMaker::tone(0.3);
    // 40 bytes end inside the first header page, so there is no format to read.
    EXPECT_FALSE(OggStream::from_bytes(good.substr(0, 40)));
}

TEST(OggStream, DamagedBodyDecodesWhatItCanWithoutHanging) {
    std::string bytes = OggMaker::tone(1.0);
    // Keep the headers, scramble the audio pages.
    for (size_t i = bytes.size() / 2; i < bytes.size(); i += 7)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
    auto s = OggStream::from_bytes(bytes);
    if (!s) return;  // refusing it is fine too
    auto d = s->open();
    ASSERT_TRUE(d);
    // Damage may lose frames but must not invent them: at most the 1 s encoded, plus a small
    // margin.
    EXPECT_LE(read_all(*d, s->channels()), 22050 + 1024);
    EXPECT_TRUE(d->at_end());
}

TEST(GeneratedStream, BuffersAtMostItsLengthAndPlaysInOrder) {
    // 22050 * 0.01 = 220.5, rounded up to a whole frame.
    GeneratedStream g(22050, 0.01);  // 221 frames
    EXPECT_EQ(g.rate(), 22050);
    EXPECT_EQ(g.channels(), 1);
    EXPECT_EQ(g.length_s(), 0.0);
    const int room = g.frames_available();
    EXPECT_EQ(room, 221);
    std::vector<float> ramp(300);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i) / 300.0f;
    // Of the 300 frames offered the first 221 are taken; the count returned tells the caller how
    // many fitted.
    EXPECT_EQ(g.push_frames(ramp), room);
    EXPECT_FALSE(g.push_frame(0.5f));
    auto d = g.open();
    std::vector<int16_t> out(400);
    EXPECT_EQ(d->read(out.data(), 100), 100);
    EXPECT_EQ(out[0], 0);
    // 99 / 300 * 32767 = 10813.11, which rounds to 10813.
    EXPECT_EQ(out[99], static_cast<int16_t>(std::lround(99 / 300.0 * 32767)));
    EXPECT_EQ(g.frames_available(), 100);
    // Wraps around the ring in order; out-of-range and broken samples are tamed.
    EXPECT_TRUE(g.push_frame(7.0f));
    EXPECT_TRUE(g.push_frame(std::nanf("")));
    // 221 - 100 frames of the ramp are left, and the two pushed since make 123.
    EXPECT_EQ(d->read(out.data(), 400), room - 100 + 2);
    // Index 121 is the 7.0, clamped to full scale; index 122 is the NaN, turned into silence.
    EXPECT_EQ(out[room - 100], 32767);
    EXPECT_EQ(out[room - 99], 0);
    // Empty: nothing now, but never at its end.
    EXPECT_EQ(d->read(out.data(), 10), 0);
    EXPECT_FALSE(d->at_end());
}
