// MIDI output to an ALSA sequencer port (an external or software synthesizer).
#include <alsa/asoundlib.h>

#include <cstdio>
#include <cstring>

#include "MidiOut.h"

namespace sekvo {

namespace {

// Without a sequencer device ALSA would print its own errors; the result codes say enough.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

snd_seq_t* OpenSequencer() {
  // The handler belongs to the library, not to one handle, so it must be in place before the open
  // whose failure it keeps quiet.
  snd_lib_error_set_handler(QuietAlsa);
  snd_seq_t* seq = nullptr;
  // Non-blocking: the tick must never wait for a full output queue.
  if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK) < 0) return nullptr;
  return seq;
}

struct PortAddress {
  int client;
  int port;
};

// Writable ports of other clients, in listing order (the system client is left out).
int ListPorts(snd_seq_t* seq, PortAddress* out, char (*names)[128], int max) {
  // Counts matches even past max: with max 256 and 300 ports, 256 entries are filled and 300 is
  // returned, so callers must bound an index themselves.
  int count = 0;
  snd_seq_client_info_t* cinfo;
  snd_seq_port_info_t* pinfo;
  snd_seq_client_info_alloca(&cinfo);
  snd_seq_port_info_alloca(&pinfo);
  int self = snd_seq_client_id(seq);
  // A query moves on to the number after the one set, so -1 starts before client 0; the port query
  // below is reset the same way for each client.
  snd_seq_client_info_set_client(cinfo, -1);
  while (snd_seq_query_next_client(seq, cinfo) >= 0) {
    int client = snd_seq_client_info_get_client(cinfo);
    if (client == SND_SEQ_CLIENT_SYSTEM || client == self) continue;
    snd_seq_port_info_set_client(pinfo, client);
    snd_seq_port_info_set_port(pinfo, -1);
    while (snd_seq_query_next_port(seq, pinfo) >= 0) {
      unsigned caps = snd_seq_port_info_get_capability(pinfo);
      // Both bits are needed: one lets the port receive events, the other lets another client
      // subscribe to it, as Open does.
      const unsigned need = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
      if ((caps & need) != need) continue;
      if (count < max) {
        if (out) out[count] = {client, snd_seq_port_info_get_port(pinfo)};
        if (names)
          std::snprintf(names[count], 128, "%d:%d  %s", client, snd_seq_port_info_get_port(pinfo),
                        snd_seq_port_info_get_name(pinfo));
      }
      ++count;
    }
  }
  return count;
}

// Open must return true before Short or Long is used, because Send relies on the handle, port and
// encoder without checking them. After a failed Open the object can only be deleted.
class AlsaOut : public MidiOut {
 public:
  ~AlsaOut() override {
    // Open can give up at any stage, so each resource is released only if it was obtained.
    if (encoder_) snd_midi_event_free(encoder_);
    if (seq_) snd_seq_close(seq_);
  }

  bool Open(int index, const char* address) {
    seq_ = OpenSequencer();
    if (!seq_) return false;
    snd_seq_set_client_name(seq_, "SEKVO");
    port_ = snd_seq_create_simple_port(seq_, "SEKVO out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                       SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (port_ < 0) return false;
    snd_seq_addr_t dest{};
    if (address) {
      if (snd_seq_parse_address(seq_, &dest, address) < 0) return false;
    } else {
      PortAddress ports[256];
      int n = ListPorts(seq_, ports, nullptr, 256);
      // n can exceed the array, hence the separate test against 256. The index follows the order
      // AlsaOutList shows, as long as the ports have not changed in between.
      if (index < 0 || index >= n || index >= 256) return false;
      dest.client = static_cast<unsigned char>(ports[index].client);
      dest.port = static_cast<unsigned char>(ports[index].port);
    }
    if (snd_seq_connect_to(seq_, port_, dest.client, dest.port) < 0) return false;
    if (snd_midi_event_new(kMaxEvent, &encoder_) < 0) {
      encoder_ = nullptr;
      return false;
    }
    return true;
  }

  bool Short(uint32_t message, uint32_t) override {
    // The status is the low byte: 0x7F3C90 goes out as 90 3C 7F, while 0x05C0 goes out as C0 05
    // without the third byte.
    uint8_t bytes[3] = {static_cast<uint8_t>(message), static_cast<uint8_t>(message >> 8),
                        static_cast<uint8_t>(message >> 16)};
    return Send(bytes, MidiMessageLength(bytes[0]));
  }

  bool Long(const uint8_t* data, int length, uint32_t) override { return Send(data, length); }

 private:
  static constexpr int kMaxEvent = 8192;

  // Encodes a run of raw MIDI bytes into sequencer events and sends them at once.
  bool Send(const uint8_t* data, int length) {
    // Drops running status and any half-built message from the last call, so each run must begin
    // with its own status byte.
    snd_midi_event_reset_encode(encoder_);
    bool ok = true;
    while (length > 0) {
      snd_seq_event_t ev;
      snd_seq_ev_clear(&ev);
      // Consumes bytes until one event is complete, so a run holding several messages takes
      // several turns. No progress ends the loop, which would otherwise spin.
      long used = snd_midi_event_encode(encoder_, data, length, &ev);
      if (used <= 0) return false;
      data += used;
      length -= static_cast<int>(used);
      if (ev.type == SND_SEQ_EVENT_NONE) continue;
      snd_seq_ev_set_source(&ev, port_);
      // The event goes to whatever is subscribed to the port, which is the connection made in
      // Open; direct delivery then bypasses the queues.
      snd_seq_ev_set_subs(&ev);
      snd_seq_ev_set_direct(&ev);
      // A full output loses this event only: the rest of the run is still sent, and the result
      // reports the loss.
      if (snd_seq_event_output_direct(seq_, &ev) < 0) ok = false;
    }
    return ok;
  }

  snd_seq_t* seq_ = nullptr;
  snd_midi_event_t* encoder_ = nullptr;
  int port_ = -1;
};

}  // namespace

MidiOut* AlsaOutOpen(int index, const char* address) {
  auto* out = new AlsaOut;
  if (!out->Open(index, address)) {
    delete out;
    return nullptr;
  }
  return out;
}

int AlsaOutList(char (*names)[128], int max) {
  // A short-lived handle used just for the listing; no sequencer and no ports both give 0.
  snd_seq_t* seq = OpenSequencer();
  if (!seq) return 0;
  int n = ListPorts(seq, nullptr, names, max);
  snd_seq_close(seq);
  return n;
}

}  // namespace sekvo
