// A learner's portrait as a phone's picker stores one (1200 × 1600 JPEG at quality 88), drawn in
// the browser: a plain backdrop, a face and shoulders with soft light, and the fine grain of a
// photo. `grain` sets how much detail the picture carries, so its size on disk: about 118 KB at
// 1.05, 219 KB at 2.9. The same seed gives the same picture.
export async function portraitJpeg(page, { width = 1200, height = 1600, grain = 1.05, seed = 7 } = {}) {
  const address = await page.evaluate(([w, h, amount, start]) => {
    let state = start;
    const random = () => {
      state = (state * 1664525 + 1013904223) >>> 0;
      return state / 4294967296;
    };
    const canvas = document.createElement('canvas');
    canvas.width = w;
    canvas.height = h;
    const context = canvas.getContext('2d');
    const backdrop = context.createLinearGradient(0, 0, 0, h);
    backdrop.addColorStop(0, '#8fb3d9');
    backdrop.addColorStop(1, '#d7e3ef');
    context.fillStyle = backdrop;
    context.fillRect(0, 0, w, h);
    for (let i = 0; i < 40; i += 1) {
      context.fillStyle = `rgba(${120 + random() * 100}, ${140 + random() * 80}, ${170 + random() * 60}, 0.08)`;
      context.beginPath();
      context.arc(random() * w, random() * h, 80 + random() * 300, 0, 2 * Math.PI);
      context.fill();
    }
    context.fillStyle = '#2e4a7d';
    context.beginPath();
    context.ellipse(w / 2, h * 1.02, w * 0.48, h * 0.32, 0, 0, 2 * Math.PI);
    context.fill();
    const skin = context.createRadialGradient(w * 0.45, h * 0.36, w * 0.05, w / 2, h * 0.42, w * 0.3);
    skin.addColorStop(0, '#9a6a4a');
    skin.addColorStop(1, '#5b3a26');
    context.fillStyle = skin;
    context.fillRect(w * 0.43, h * 0.55, w * 0.14, h * 0.16);
    context.beginPath();
    context.ellipse(w / 2, h * 0.42, w * 0.2, h * 0.17, 0, 0, 2 * Math.PI);
    context.fill();
    context.fillStyle = '#1d1510';
    context.beginPath();
    context.ellipse(w / 2, h * 0.3, w * 0.21, h * 0.08, 0, Math.PI, 2 * Math.PI);
    context.fill();
    // Detail at every scale, as a photo has (hair, cloth, skin, the backdrop's texture): noise in
    // cells of 1, 3, 9 and 27 pixels.
    const pixels = context.getImageData(0, 0, w, h);
    const data = pixels.data;
    for (const cell of [1, 3, 9, 27]) {
      const columns = Math.ceil(w / cell);
      const values = new Float32Array(columns * Math.ceil(h / cell)).map(() => (random() - 0.5) * 2 * amount);
      for (let y = 0; y < h; y += 1) {
        const row = Math.floor(y / cell) * columns;
        for (let x = 0; x < w; x += 1) {
          const value = values[row + Math.floor(x / cell)];
          const at = 4 * (y * w + x);
          data[at] += value;
          data[at + 1] += value;
          data[at + 2] += value;
        }
      }
    }
    context.putImageData(pixels, 0, 0);
    return canvas.toDataURL('image/jpeg', 0.88);
  }, [width, height, grain, seed]);
  return Buffer.from(address.slice(address.indexOf(',') + 1), 'base64');
}

// A photograph (JPEG or PNG bytes) as a phone's picker stores a portrait: the part `crop` names
// ({ x, y, width, height } in its pixels; the whole when none), cut to the portrait's proportions
// about its middle and scaled to 1200 × 1600, as a JPEG at quality 88.
export async function photographJpeg(page, bytes, { crop = null, width = 1200, height = 1600 } = {}) {
  const address = await page.evaluate(async ([source, part, w, h]) => {
    const picture = new Image();
    picture.src = source;
    await picture.decode();
    let { x, y, width: cw, height: ch } = part ?? { x: 0, y: 0, width: picture.naturalWidth,
                                                     height: picture.naturalHeight };
    if (cw / ch > w / h) {
      x += (cw - ch * w / h) / 2;
      cw = ch * w / h;
    } else {
      y += (ch - cw * h / w) / 2;
      ch = cw * h / w;
    }
    const canvas = document.createElement('canvas');
    canvas.width = w;
    canvas.height = h;
    const context = canvas.getContext('2d');
    context.imageSmoothingQuality = 'high';
    context.drawImage(picture, x, y, cw, ch, 0, 0, w, h);
    return canvas.toDataURL('image/jpeg', 0.88);
  }, [`data:image/jpeg;base64,${bytes.toString('base64')}`, crop, width, height]);
  return Buffer.from(address.slice(address.indexOf(',') + 1), 'base64');
}
