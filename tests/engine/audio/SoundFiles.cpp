/*
 * Generates a short 440 Hz mono tone and stores it as a WAV file or an Ogg Vorbis file. Both
 * writers take their samples from the same function; the WAV is laid out byte by byte in memory
 * and written in one go, while the Ogg goes page by page through the Vorbis encoder. They return
 * false when the file cannot be opened or a write falls short.
 */
#include "SoundFiles.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace audio_testing {
namespace {
constexpr int kRate = 22050;

// unique_ptr does not call its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// The peak of 0.3 stays well inside the range -1 to 1: scaled to 16 bits it is about 9830 of
// 32767. One period is about 50 samples.
float sample(int i) { return 0.3f * static_cast<float>(std::sin(2 * M_PI * 440.0 * i / kRate)); }

// Low byte first, as RIFF requires, whatever the byte order of the machine: 22050 is 0x5622 and
// becomes 22 56.
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(v & 0xff);
    out.push_back(v >> 8);
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}
} // namespace

bool writeWav(const std::string& path, double seconds) {
    const int frames = static_cast<int>(seconds * kRate);
    std::vector<uint8_t> out;
    const uint32_t dataBytes = static_cast<uint32_t>(frames) * 2;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own tag and size field: the 44 header bytes less 8 give 36. For
    // 0.1 seconds there are 2205 frames, so 4410 data bytes and a size of 4446.
    put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // Length of the format fields that follow, up to the bits per sample.
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, kRate);
    // Bytes per second, then bytes per frame and bits per sample; these must agree with one
    // channel of two bytes.
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, dataBytes);
    // Goes through int16_t first so that negative samples keep their two's complement bits.
    for (int i = 0; i < frames; ++i) put16(out, static_cast<uint16_t>(static_cast<int16_t>(sample(i) * 32767)));
    File f(std::fopen(path.c_str(), "wb"));
    return f && std::fwrite(out.data(), 1, out.size(), f.get()) == out.size();
}

bool writeOgg(const std::string& path, double seconds) {
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, kRate, 0.1f) != 0) return false;
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 7); // fixed serial: the file is the same on every run

    bool ok = true;
    // Once a write has failed, ok stays false and later writes are skipped, but the encoding runs
    // on to the end so that the clean-up below is still reached.
    auto writePage = [&](const ogg_page& page) {
        ok = ok && std::fwrite(page.header, 1, page.header_len, f.get()) == static_cast<size_t>(page.header_len);
        ok = ok && std::fwrite(page.body, 1, page.body_len, f.get()) == static_cast<size_t>(page.body_len);
    };

    ogg_packet header, commentPacket, codePacket;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codePacket);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codePacket);
    // Flushing puts out pages even when they are not full, so the three header packets are
    // finished and the audio starts on a page of its own, as Vorbis requires.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page)) writePage(page);

    const int frames = static_cast<int>(seconds * kRate);
    int written = 0;
    bool end = false;
    // Feeds at most 1024 frames a turn: 2205 frames go in as 1024, 1024 and 157. The next turn has
    // none left and submits 0, which tells the encoder that the input is over; the loop ends when
    // the page marked as last has been written.
    while (!end) {
        int count = std::min(1024, frames - written);
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, count);
            for (int i = 0; i < count; ++i) buffer[0][i] = sample(written + i);
            vorbis_analysis_wrote(&dsp, count);
            written += count;
        } else {
            vorbis_analysis_wrote(&dsp, 0);
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    writePage(page);
                    if (ogg_page_eos(&page)) end = true;
                }
            }
        }
    }
    // Clears in the reverse order of the set-up; the info goes last because the encoder state
    // refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return ok;
}

} // namespace audio_testing
