// Node has no Web Audio and no DOM. SDL's web audio driver needs an AudioContext that
// makes a ScriptProcessorNode, a navigator to ask about capture and a document to hang
// its resume-on-click listeners on.
// This stand-in gives it both; pulsewakePumpAudio(n) then asks SDL for n buffers, as a
// browser's audio thread would.
globalThis.document = globalThis.document || {
  getElementById: function () { return null; },
  addEventListener: function () {},
  removeEventListener: function () {},
};
globalThis.navigator = globalThis.navigator || {};
globalThis.AudioContext = function () {
  this.sampleRate = 44100;
  this.state = 'running';
  this.destination = {};
  this.resume = function () { return Promise.resolve(); };
  this.suspend = function () { return Promise.resolve(); };
  this.close = function () { return Promise.resolve(); };
  this.createScriptProcessor = function (frames, inputs, outputs) {
    var node = { frames: frames, outputs: outputs, connect: function () {}, disconnect: function () {} };
    globalThis.pulsewakeProcessor = node;
    return node;
  };
};
globalThis.pulsewakePumpAudio = function (buffers) {
  var node = globalThis.pulsewakeProcessor;
  if (!node || !node.onaudioprocess) throw new Error('SDL opened no audio processor');
  var channels = [];
  for (var c = 0; c < node.outputs; ++c) channels.push(new Float32Array(node.frames));
  var event = { outputBuffer: {
    numberOfChannels: node.outputs,
    length: node.frames,
    getChannelData: function (c) { return channels[c]; },
  } };
  for (var i = 0; i < buffers; ++i) node.onaudioprocess(event);
};
