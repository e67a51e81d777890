#!/usr/bin/env python3
# A portable data terminal in its cradle, on the master side of a pseudo-terminal: prints the device the
# program opens, then serves one file in the program's framing (SerialPortableLink.h).
#   fake_terminal.py FILE [--corrupt N] [--die N] [--silent] [--refuse] [--delay-ms M]
import os, sys, time, tty, select, signal

STX, ACK, NAK = 0x02, 0x06, 0x15

def crc16(data):
    crc = 0xFFFF
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) & 0xFFFF if crc & 0x8000 else (crc << 1) & 0xFFFF
    return crc

def frame(address, command, data):
    body = bytes([address, command, len(data)]) + data
    c = crc16(body)
    return bytes([STX]) + body + bytes([c >> 8, c & 0xFF])

def main():
    args = sys.argv[1:]
    path = args.pop(0)
    corrupt = die = -1
    silent = refuse = False
    delay = 0.0
    while args:
        a = args.pop(0)
        if a == '--corrupt': corrupt = int(args.pop(0))
        elif a == '--die': die = int(args.pop(0))
        elif a == '--silent': silent = True
        elif a == '--refuse': refuse = True
        elif a == '--delay-ms': delay = int(args.pop(0)) / 1000.0
    with open(path, 'rb') as f:
        data = f.read()
    blocks = [data[i:i + 120] for i in range(0, len(data), 120)]
    signal.alarm(120)  # never outlive a broken test
    master, slave = os.openpty()
    tty.setraw(slave)
    sys.stdout.write(os.ttyname(slave) + '\n')
    sys.stdout.flush()
    pending = b''
    index = 0
    last = None  # what the last answer to 'Y' was: 'D', 'E' or nothing yet
    while True:
        r, _, _ = select.select([master], [], [], 60)
        if not r:
            return
        try:
            got = os.read(master, 4096)
        except OSError:
            return
        if not got:
            return
        pending += got
        while True:
            start = pending.find(bytes([STX]))
            if start < 0:
                pending = b''
                break
            pending = pending[start:]
            if len(pending) < 4:
                break
            size = 4 + pending[3] + 2
            if len(pending) < size:
                break
            fr, pending = pending[:size], pending[size:]
            body = fr[1:size - 2]
            if crc16(body) != (fr[-2] << 8 | fr[-1]):
                continue
            address, command, payload = body[0], body[1], body[3:]
            if silent:
                continue
            if command == ord('U'):
                os.write(master, frame(address, ord('u'), bytes([5 if refuse else 4])))
            elif command == ord('Y'):
                if index == die:
                    os._exit(3)
                if delay:
                    time.sleep(delay)
                if index < len(blocks):
                    last = 'D'
                    out = bytearray(frame(address, ord('D'), blocks[index]))
                    if index == corrupt:
                        out[-1] ^= 0xFF
                    os.write(master, bytes(out))
                else:
                    last = 'E'
                    os.write(master, frame(address, ord('E'), b''))
            elif command == ACK:
                # An ACK takes the block just sent, or the end; the one before the request only wakes us.
                if last == 'E':
                    time.sleep(0.2)
                    return
                if last == 'D':
                    index += 1
                last = None
            elif command == NAK:
                time.sleep(0.2)
                return

main()
