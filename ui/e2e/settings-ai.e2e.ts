import { createHash } from 'node:crypto';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { screenshot, setUpApp } from './support';

// The model hub is a loopback server of this file's own, named to `veldra serve` through
// HF_ENDPOINT before it starts; nothing reaches the real hub. Its model file does not match the
// SHA-256 it states, and once it is stopped nothing listens at its address.
let hub: Server;
const hubCache = mkdtempSync(join(tmpdir(), 'veldra-hub-'));
beforeAll(async () => {
  const sha = (text: string) => createHash('sha256').update(text).digest('hex');
  hub = createServer((request, response) => {
    if (request.url?.endsWith('/onnx/model.onnx')) {
      response.writeHead(200, { 'X-Linked-Etag': `"${sha('the real model')}"` });
      response.end('a model cut short');
    } else if (request.url?.endsWith('/tokenizer.json')) {
      response.end('{}');
    } else {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise<void>((done) => hub.listen(0, '127.0.0.1', done));
  process.env.HF_ENDPOINT = `http://127.0.0.1:${(hub.address() as AddressInfo).port}`;
  process.env.HF_HOME = hubCache;
});
afterAll(() => {
  if (hub.listening) hub.close();
  rmSync(hubCache, { recursive: true, force: true });
});

const app = setUpApp();

const panel = () => app.page.locator('[data-testid=model-panel]');

async function downloadFails(language: string): Promise<string> {
  await app.page.evaluate((l) => localStorage.setItem('veldra-language', l), language);
  await app.page.reload();
  await app.nav('settings').click();
  await panel().getByRole('button').click();
  const error = app.page.locator('[data-testid=model-error]');
  await error.waitFor({ timeout: 60_000 });
  return error.innerText();
}

describe('AI panel', () => {
  it('offers the download when no model is present', async () => {
    await app.nav('settings').click();
    const status = app.page.locator('[data-testid=model-status]');
    await status.waitFor();
    expect(await status.innerText()).toBe('Model not downloaded');
    expect(await panel().getByRole('button').allInnerTexts()).toEqual(['Download Model (~400 MB)']);
    expect(await panel().getByRole('checkbox').count()).toBe(0);
    expect(await panel().getByRole('progressbar').count()).toBe(0);
  });

  it('says a damaged download is damaged, in the person language', async () => {
    expect(await downloadFails('pt')).toBe(
      'O download falhou: os arquivos do modelo estão danificados. Tente novamente.',
    );
    await screenshot(app.page, 'settings-download-damaged-pt');
    // It can be tried again.
    expect(await panel().getByRole('button').count()).toBe(1);
  });

  it('says there is no network when the hub cannot be reached', async () => {
    await new Promise((done) => hub.close(done));
    expect(await downloadFails('es')).toBe(
      'La descarga falló: no hay red. Revisa tu conexión e inténtalo de nuevo.',
    );
    await screenshot(app.page, 'settings-download-offline-es');
  });
});
