#pragma once
/* The control side of the simulated libhidapi.so. Tests and the simstand
 * program resolve these by name (QLibrary::resolve / dlsym) from the very
 * library file that Korvane loads, so both talk to one simulated stand.
 *
 * A device is one plugged board; its number (from 1, never reused while the
 * library is loaded) names it in every call. All calls are thread-safe.
 * Calls on an unknown or unplugged device return -1 (or do nothing).
 *
 * A stand whose simstand.conf holds the line "remote" is driven from another
 * process, as a test drives the stand of Korvane started as a program: the
 * library reads each whole line appended to "simstand.commands" beside it
 * ("pull_out <n> 0|1", "away <n> 0|1", "unplug <n>", "fault <n> <fault>
 * <times>", "input <n> <name> <value>", as the functions below) at its next
 * call, and appends every feature report a board receives to
 * "simstand.journal" as a line "<n> <report in hex>". Boards are numbered
 * from 1 in the order of the file's "usb" lines. */

#ifdef __cplusplus
extern "C" {
#endif

/* What a board does wrong at its next exchanges (simstand_fault). */
enum simstand_fault_kind {
    SIMSTAND_FAULT_NONE = 0,
    SIMSTAND_FAULT_BAD_CRC8 = 1,  /* last status byte (the CRC-8) inverted */
    SIMSTAND_FAULT_ZEROED = 2,    /* the read gets 256 zero bytes */
    SIMSTAND_FAULT_SHORT = 3,     /* the read gets only the report ID, the
                                     byte 01 and half the status; the rest of
                                     the caller's buffer is left alone */
    SIMSTAND_FAULT_LATE = 4,      /* the board is not ready: the read gets its
                                     previous report (zeros if none) */
    SIMSTAND_FAULT_SILENCE = 5,   /* the read transfer fails (-1) and leaves
                                     the caller's buffer alone */
    SIMSTAND_FAULT_SEND_FAILS = 6 /* the send transfer fails (-1): the board,
                                     still listed, receives nothing */
};

/* Unplugs every board and clears every log and fault. */
void simstand_reset(void);

/* Plugs a board and returns its device number, or -1 for an unknown kind.
 * `kind` empty or null takes the stand's board for these IDs, else "echo".
 * IDs 0/0 with a kind take that kind's own IDs. Several boards may share IDs;
 * each gets its own path. */
int simstand_plug(unsigned short vendor_id, unsigned short product_id, const char* kind);
/* Unplugs one board: its open handles fail from now on. 0, or -1. */
int simstand_unplug(int device);
/* Unplugs every board with these IDs; returns how many. */
int simstand_unplug_ids(unsigned short vendor_id, unsigned short product_id);
/* Unplugs the board when it receives its `reports`-th next feature report
 * (1: the very next one fails). 0, or -1. */
int simstand_unplug_after(int device, int reports);
/* 1 while plugged, 0 once unplugged, -1 for an unknown number. */
int simstand_plugged(int device);

/* How many entries hid_enumerate gives for the board, all with its one
 * path: hidapi's hidraw backend lists a board once per top-level usage.
 * 1 by default. 0, or -1. */
int simstand_set_listings(int device, int count);

/* Lists the board under a new path from now on, as hidraw may list a board
 * back from a restart under another node: it keeps its serial number and
 * everything else, and handles opened on its old path fail. 0, or -1. */
int simstand_new_path(int device);

/* Lists the board under a new path from the first enumeration after it has
 * received its `reports`-th next feature report (and the reply to it was
 * there to read), as a board that restarts right after it answered and is
 * back under another node before the host lists the bus again. 0, or -1. */
int simstand_new_path_after(int device, int reports);

/* The board's USB serial number from now on (null or empty: none), as
 * firmware that gives every board the same one, or none, would have it.
 * A board starts with "SIM<n>". 0, or -1. */
int simstand_set_serial(int device, const char* serial);

/* Lists the board before every board plugged so far from now on, as a
 * board may take a freed hidraw node ahead of those plugged before it.
 * Boards are listed in the order they were plugged otherwise. 0, or -1. */
int simstand_list_first(int device);

/* Takes the board off the bus (1) or puts it back (0): a moment in which
 * the bus does not list the board while its device node stays. Meanwhile
 * hid_open does not find it and every transfer to it fails, though it stays
 * plugged and keeps its state; back, it is under its path (unless
 * simstand_new_path moved it) and the handles opened before reach it again.
 * A lost cable or a restart gives the board a new node: simstand_pull_out.
 * Away and pulled out are apart: the board is back only when neither holds.
 * 0, or -1. */
int simstand_away(int device, int away);

/* The board's cable pulled out (1) or plugged back in (0): while out it is
 * off the bus, as with simstand_away, but its node is gone; back in, it is listed under its path
 * with its state (a board powered from the stand), and every handle opened
 * before it went out stays dead for good, as hidraw gives a board that comes
 * back a new device node: only a handle opened anew reaches it. 0, or -1. */
int simstand_pull_out(int device, int out);

/* The device's path as hid_enumerate lists it, copied with its ending zero
 * into `buffer`; returns its length, or -1. */
int simstand_path(int device, char* buffer, int size);

/* Makes the next `times` exchanges (a negative count: all, until set again)
 * show `fault`. SIMSTAND_FAULT_NONE clears it. 0, or -1. */
int simstand_fault(int device, int fault, int times);
/* The next exchange answers with these status bytes (framed like any status)
 * instead of the board's; several calls queue in order. 0, or -1. */
int simstand_queue_reply(int device, const unsigned char* status, int length);
/* The next read gets exactly these report bytes (length up to 256, byte 0 is
 * the report ID) and returns `length`. Queues like simstand_queue_reply. */
int simstand_queue_report(int device, const unsigned char* report, int length);

/* Every feature report the board received, in order, as sent (whole length).
 * simstand_report copies report `index` into `buffer` and returns its length
 * (-1 for no such report). */
int simstand_report_count(int device);
int simstand_report(int device, int index, unsigned char* buffer, int size);
/* How many feature-report reads the board was asked for. */
int simstand_read_count(int device);
/* When the board received report `index` and when read `index` was asked
 * for (both from 0, reads counted as simstand_read_count counts them), in
 * seconds of the monotonic clock, the one std::chrono::steady_clock reads.
 * 0, or -1 for no such report or read. */
int simstand_report_time(int device, int index, double* seconds);
int simstand_read_time(int device, int index, double* seconds);
void simstand_clear_log(int device);

/* How many handles are open on the device, and whether the last one opened
 * was switched to non-blocking mode (1/0). -1 for an unknown number. */
int simstand_open_handles(int device);
int simstand_nonblocking(int device);

/* A board's inputs and readings by name (see the board's class). 0, or -1
 * for an unknown device or name. */
int simstand_set_input(int device, const char* name, double value);
int simstand_value(int device, const char* name, double* value);

#ifdef __cplusplus
}
#endif
