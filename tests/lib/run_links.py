"""Links to shared runs as the game prints them and the page carries them: the page's address,
then #run= and the run's text (base64url). Built and read here alone."""
import base64
import re
import zlib

RUN = '#run='
_IN_TEXT = re.compile(re.escape(RUN) + r'([A-Za-z0-9_-]+)')


def texts_in(output):
    """Every run's text linked in `output` (pulsewake-replay's lines), in order."""
    return _IN_TEXT.findall(output)


def link(page, text):
    """The link to the run `text` on the page at `page` (an address without a fragment)."""
    return page + RUN + text


def text_of(address):
    """The run's text of a link or a fragment (#run=...), or None where it names none."""
    at = address.find(RUN)
    return None if at < 0 else address[at + len(RUN):]


def _varint(data, at):
    value = shift = 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if not byte & 0x80:
            return value, at


def head(text):
    """What a run's text starts with: (version, day, difficulty, state), `day` the days since
    1970-01-01 of a mission of the day's run (version 2), None for another (version 1)."""
    data = base64.urlsafe_b64decode(text + '=' * (-len(text) % 4))
    day, at = None, 1
    if data[0] == 2:
        zigzag, at = _varint(data, 1)
        day = (zigzag >> 1) ^ -(zigzag & 1)
    return data[0], day, data[at], int.from_bytes(data[at + 1:at + 5], 'little')


def damaged(text):
    """`text` with one character changed in its middle: its checksum no longer matches."""
    return text[:10] + ('B' if text[10] == 'A' else 'A') + text[11:]


def newer_version():
    """A sound text of a later format than the game's (version 9)."""
    body = bytes([9, 0, 0])
    return base64.urlsafe_b64encode(body + zlib.crc32(body).to_bytes(4, 'little')).decode().rstrip('=')


# The code of the refusal the game made of the link the page read last ('' where it took it), and
# whether the proof's worker has answered: what the tests compare, whatever the words shown.
REFUSAL = 'pulsewake.run.refusal()'
PROVED = '!!performance.getEntriesByName("pulsewake-proved").length'
