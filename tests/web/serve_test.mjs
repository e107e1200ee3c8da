// scripts/web serves the built page on this machine at the port it prints,
// each file as it was built and with the type a browser wants for it.
//   node serve_test.mjs <the project's folder>

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const root = process.argv[2];
const script = spawn(path.join(root, 'scripts', 'web'), [], { stdio: ['ignore', 'pipe', 'inherit'] });

function address() {
  return new Promise((resolve, reject) => {
    let text = '';
    script.stdout.on('data', (chunk) => {
      text += chunk;
      const found = text.match(/\((http:\/\/127\.0\.0\.1:\d+\/)\)/);
      if (found) resolve(found[1]);
    });
    script.on('exit', (code) => reject(new Error(`scripts/web ended with ${code}:\n${text}`)));
  });
}

try {
  const url = await address();
  for (const [name, type] of [['', 'text/html'], ['tolvenix.js', 'text/javascript'], ['tolvenix.wasm', 'application/wasm']]) {
    const res = await fetch(url + name);
    assert.equal(res.status, 200, name);
    assert.equal(res.headers.get('content-type').split(';')[0], type, name);
    const want = fs.readFileSync(path.join(root, 'build-web', name || 'index.html'));
    assert.ok(Buffer.from(await res.arrayBuffer()).equals(want), `${name} as built`);
  }
} catch (e) {
  console.error(e);
  process.exitCode = 1;
} finally {
  script.kill();
}
