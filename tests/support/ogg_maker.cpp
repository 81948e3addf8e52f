/*
 * Encodes a sine wave to Ogg Vorbis in memory, with no file involved. Samples go into the Vorbis
 * encoder in blocks, the packets it yields go into an Ogg stream, and finished pages are appended
 * to the result. The loop ends when the page marked as the last one has been written.
 */
#include "tests/support/ogg_maker.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

std::string OggMaker::tone(double seconds, int rate, int channels, double freq) {
    std::string out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // Settings the encoder refuses, such as an unsupported rate, give an empty string.
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.1f) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 12345);

    ogg_page og;
    ogg_packet op;
    auto put_page = [&out](const ogg_page& page) {
        out.append(reinterpret_cast<const char*>(page.header), page.header_len);
        out.append(reinterpret_cast<const char*>(page.body), page.body_len);
    };
    {
        ogg_packet header, comm, code;
        vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
        ogg_stream_packetin(&os, &header);
        ogg_stream_packetin(&os, &comm);
        ogg_stream_packetin(&os, &code);
        // Flushing forces the three header packets out now, so that audio starts on a fresh page
        // as Ogg Vorbis requires.
        while (ogg_stream_flush(&os, &og) != 0)
            put_page(og);
    }

    const long total = std::lround(seconds * rate);
    long done = 0;
    bool eos = false;
    while (!eos) {
        // One second at 22050 Hz makes 21 blocks of 1024 samples and one of 546; the next round
        // has n = 0.
        const long n = std::min<long>(1024, total - done);
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (long i = 0; i < n; ++i) {
                const float v =
                    static_cast<float>(0.3 * std::sin(2 * M_PI * freq * (done + i) / rate));
                for (int c = 0; c < channels; ++c)
                    buf[c][i] = v;
            }
            done += n;
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
        } else {
            // Zero samples tell the encoder that the input is over; without this no page would
            // carry the end mark.
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op) != 0) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    put_page(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}
