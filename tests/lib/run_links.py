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
