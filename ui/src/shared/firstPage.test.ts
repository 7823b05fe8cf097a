import { beforeEach, describe, expect, it, vi } from 'vitest';
import { askFirstPageEarly, firstPageEarly } from './firstPage';

const backend = vi.hoisted(() => ({ invoke: vi.fn() }));
vi.mock('@bridge', () => ({ invoke: backend.invoke }));

// Each ask answers with a page of its own, so which ask a page came from can be told.
beforeEach(() => {
  let n = 0;
  backend.invoke.mockReset();
  backend.invoke.mockImplementation(async () => ({ page: 0, asked: ++n }));
});

describe('the first page asked for as a PDF is stored', () => {
  it('is the one the review takes, once', async () => {
    askFirstPageEarly('doc-1', 'pt-BR');
    expect(backend.invoke).toHaveBeenCalledWith('get_page_model', {
      id: 'doc-1',
      page: 0,
      outline: true,
      early: true,
      language: 'pt-BR',
    });
    expect(await firstPageEarly('doc-1', 'pt-BR')).toMatchObject({ asked: 1 });
    // Taken: a later open asks again.
    expect(await firstPageEarly('doc-1', 'pt-BR')).toMatchObject({ asked: 2 });
  });

  it.each([
    ['another document', 'doc-2', 'en'],
    ['another language', 'doc-1', 'es'],
  ])('is not taken for %s', async (_, id, language) => {
    askFirstPageEarly('doc-1', 'en');
    expect(await firstPageEarly(id, language)).toMatchObject({ asked: 2 });
    expect(backend.invoke).toHaveBeenLastCalledWith('get_page_model', {
      id,
      page: 0,
      outline: true,
      early: true,
      language,
    });
  });

  it('hands its failure to the review', async () => {
    backend.invoke.mockRejectedValueOnce(new Error('This PDF is protected by a password.'));
    askFirstPageEarly('doc-1', 'en');
    await expect(firstPageEarly('doc-1', 'en')).rejects.toThrow('protected by a password');
  });
});
