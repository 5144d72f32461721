// Run in the page (an expression taking the expected fit within the canvas: [x, y, w, h, factor,
// scaling], scaling 'whole' | 'sharp' | 'smooth'): compares every device pixel of the game's canvas
// with the picture the fitting rule makes of the 640x480 picture the page was handed, both read in
// the same moment. The expected picture is computed here on its own:
//   whole:  each game pixel an exact factor x factor block;
//   sharp:  nearest-neighbour to factor x 640x480, then bilinear (pixel centres, edges clamped) down;
//   smooth: bilinear down from 640x480;
// and black outside the rectangle. Browsers promise no particular filter for a smoothed drawImage.
// Chromium and WebKit (both on Skia) draw the 'low' quality as a bilinear of reduced precision
// (positions and weights in steps of about 1/16), so a smoothed pixel is held to what any bilinear
// gives: where its four samples are one game pixel it is exactly that pixel (the nearest step, which
// smoothing straight from 640x480 misses by up to a quarter of the contrast); elsewhere it lies
// between its samples and within an eighth of their contrast of the exact bilinear.
(function (fit) {
  var shown = window.pulsewake && pulsewake.shown();
  if (!shown) return { error: 'the page did not put the picture on a 2D canvas' };
  var canvas = pulsewake.canvas(), W = canvas.width, H = canvas.height;
  var src = shown.sourceContext.getImageData(0, 0, 640, 480).data;
  var out = shown.context.getImageData(0, 0, W, H).data;
  var fx = fit[0], fy = fit[1], fw = fit[2], fh = fit[3], factor = fit[4], scaling = fit[5];
  var big = scaling === 'sharp' ? factor : 1;  // the step before smoothing: 640*big x 480*big
  function taps(n, size, bigSize) {
    // For each output index along one side: two game pixels and the weight of the second.
    var a = new Int32Array(n), b = new Int32Array(n), t = new Float64Array(n);
    for (var i = 0; i < n; i++) {
      var u = (i + 0.5) * bigSize / size - 0.5;
      if (u < 0) u = 0;
      if (u > bigSize - 1) u = bigSize - 1;
      var i0 = Math.floor(u), i1 = Math.min(i0 + 1, bigSize - 1);
      a[i] = Math.floor(i0 / big);
      b[i] = Math.floor(i1 / big);
      t[i] = u - i0;
    }
    return [a, b, t];
  }
  var cols = taps(fw, fw, 640 * big), rows = taps(fh, fh, 480 * big);
  var worst = 0, bad = 0, exactBad = 0, outside = 0, where = null;
  for (var y = 0; y < H; y++) {
    for (var x = 0; x < W; x++) {
      var o = (y * W + x) * 4;
      var gx = x - fx, gy = y - fy;
      if (gx < 0 || gy < 0 || gx >= fw || gy >= fh) {
        if (out[o] || out[o + 1] || out[o + 2]) outside++;
        continue;
      }
      for (var ch = 0; ch < 3; ch++) {
        var got = out[o + ch], expected, d, allowed;
        if (scaling === 'whole') {
          expected = src[((Math.floor(gy / factor)) * 640 + Math.floor(gx / factor)) * 4 + ch];
          d = Math.abs(got - expected);
          if (d > 0) exactBad++;
        } else {
          var r0 = rows[0][gy] * 640, r1 = rows[1][gy] * 640, c0 = cols[0][gx], c1 = cols[1][gx];
          var tx = cols[2][gx], ty = rows[2][gy];
          var p00 = src[(r0 + c0) * 4 + ch], p01 = src[(r0 + c1) * 4 + ch];
          var p10 = src[(r1 + c0) * 4 + ch], p11 = src[(r1 + c1) * 4 + ch];
          expected = (p00 * (1 - tx) + p01 * tx) * (1 - ty) + (p10 * (1 - tx) + p11 * tx) * ty;
          d = Math.abs(got - expected);
          var lo = Math.min(p00, p01, p10, p11), hi = Math.max(p00, p01, p10, p11);
          if (lo === hi) {
            if (d > 1) exactBad++;
          } else if (got < lo - 2 || got > hi + 2 || d > 2 + (hi - lo) / 8) {
            bad++;
          }
        }
        if (d > worst) {
          worst = d;
          where = [x, y, ch, got, Math.round(expected)];
        }
      }
    }
  }
  return { width: W, height: H, worst: worst, bad: bad, exactBad: exactBad, outside: outside,
           where: where };
})
