"""The page's sound as heard, for the browser tests (Chromium through DevTools).

TAP goes in before the page's own scripts (Session.open(url, before=TAP)): whatever is connected to
the speakers is also connected to an analyser, whose loudest sample is recorded every 40 ms in
window.__out as [time, peak]. GAME_SOUND, once the game's sound device is open, records the
loudest sample of each block the game hands the page (before anything of the page's) in
window.__game.
"""

TAP = """(function () {
  window.__out = [];
  var connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (to) {
    var result = connect.apply(this, arguments);
    if (to instanceof AudioDestinationNode) {
      var ctx = this.context;
      if (!ctx.__tap) {
        ctx.__tap = ctx.createAnalyser();
        ctx.__tap.fftSize = 2048;
        var buffer = new Float32Array(2048);
        setInterval(function () {
          ctx.__tap.getFloatTimeDomainData(buffer);
          var m = 0;
          for (var i = 0; i < buffer.length; i++) m = Math.max(m, Math.abs(buffer[i]));
          __out.push([performance.now(), m]);
        }, 40);
      }
      connect.call(this, ctx.__tap);
    }
    return result;
  };
})();"""

GAME_SOUND = """(function () {
  window.__game = [];
  var node = pulsewake.soundNode(), play = node.onaudioprocess;
  node.onaudioprocess = function (e) {
    play.call(this, e);
    var d = e.outputBuffer.getChannelData(0), m = 0;
    for (var i = 0; i < d.length; i++) m = Math.max(m, Math.abs(d[i]));
    __game.push([performance.now(), m]);
  };
  return true;
})()"""

GAME_SOUND_OPEN = '!!(window.pulsewake && pulsewake.soundNode())'


def loudest(samples, a, b):
    """The loudest of the samples taken between a and b (page ms), and how many there were."""
    values = [m for t, m in samples if a < t < b]
    return (max(values) if values else None), len(values)
