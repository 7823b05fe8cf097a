import { afterEach, describe, expect, it, vi } from 'vitest';
import { CommandError } from '../api/errors';
import { bytesToBase64, invoke } from './index';

describe('bytesToBase64', () => {
  it.each([
    ['empty', new Uint8Array([])],
    ['every byte value', Uint8Array.from({ length: 256 }, (_, i) => i)],
    ['larger than one chunk', Uint8Array.from({ length: 100_003 }, (_, i) => (i * 7) % 256)],
  ])('%s matches the standard alphabet', (_, bytes) => {
    expect(bytesToBase64(bytes)).toBe(Buffer.from(bytes).toString('base64'));
  });
});

describe('a failed command', () => {
  const coded = { code: 'file_empty', message: 'The file is empty' };

  afterEach(() => {
    vi.unstubAllGlobals();
    delete window.__veldra;
  });

  it('rejects with its code and text over HTTP', async () => {
    const replies: [number, string, string, string][] = [
      [422, JSON.stringify(coded), 'file_empty', 'The file is empty'],
      [500, 'not json at all', 'failed', 'not json at all'],
      [502, '', 'failed', 'HTTP 502'],
    ];
    for (const [status, body, code, message] of replies) {
      vi.stubGlobal(
        'fetch',
        vi.fn(async () => new Response(body, { status })),
      );
      const error = await invoke('get_document', { id: 'x' }).catch((e: unknown) => e);
      expect(error).toBeInstanceOf(CommandError);
      expect([(error as CommandError).code, (error as CommandError).message]).toEqual([
        code,
        message,
      ]);
    }
  });

  it('rejects with its code and text in the window', async () => {
    window.__veldra = {
      invoke: () => Promise.reject(coded),
      listen: () => () => {},
      openFileDialog: async () => null,
      onFileDrop: () => () => {},
      onOpenFiles: () => () => {},
    };
    const error = await invoke('get_document', { id: 'x' }).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(CommandError);
    expect((error as CommandError).code).toBe('file_empty');
  });
});
