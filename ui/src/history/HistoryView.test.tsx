import { act, fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { DocumentRow } from '../api/types';
import { HistoryView } from './HistoryView';
import { documentRow as row, setUpEnglish } from '../testing/setup';

const backend = vi.hoisted(() => ({ invoke: vi.fn(), hasFilePaths: vi.fn(() => true) }));
vi.mock('@bridge', () => ({ invoke: backend.invoke, hasFilePaths: backend.hasFilePaths }));

const english = setUpEnglish(backend.invoke);

const renderHistory = (narrow = false, onOpenDocument = vi.fn(), onDocumentDeleted = vi.fn()) => {
  english.render(
    <HistoryView
      narrow={narrow}
      onOpenDocument={onOpenDocument}
      onDocumentDeleted={onDocumentDeleted}
    />,
  );
  return onOpenDocument;
};

const settle = () => act(() => Promise.resolve());
const rowOf = (id: string) =>
  screen.getAllByTestId('history-row').find((el) => el.dataset.id === id)!;
const buttonsOf = (id: string) =>
  [...rowOf(id).querySelectorAll('button')].map((b) => b.dataset.action);
const shownIds = () => screen.queryAllByTestId('history-row').map((el) => el.dataset.id);

describe.each([false, true])('history buttons (narrow: %s)', (narrow) => {
  it('offer view clean only for a document with a clean copy', async () => {
    backend.invoke.mockResolvedValue([
      row('exported', { clean_path: '/data/clean/exported_redacted.pdf', status: 'complete' }),
      row('never', { clean_path: null }),
      row('blank', { clean_path: '' }),
    ]);
    renderHistory(narrow);
    await settle();
    expect(buttonsOf('exported')).toEqual(['open', 'view-clean', 'delete']);
    expect(buttonsOf('never')).toEqual(['open', 'delete']);
    expect(buttonsOf('blank')).toEqual(['open', 'delete']);
  });

  it('open the row in review, and open the clean file through the backend', async () => {
    const docx = row('d', { file_type: 'docx', clean_path: '/data/clean/d_redacted.docx' });
    backend.invoke.mockImplementation(async (command: string) =>
      command === 'get_history' ? [docx] : null,
    );
    const onOpen = renderHistory(narrow);
    await settle();
    fireEvent.click(within(rowOf('d')).getByText('Open'));
    expect(onOpen).toHaveBeenCalledWith('d', 'docx');
    fireEvent.click(within(rowOf('d')).getByText('View Clean'));
    expect(backend.invoke).toHaveBeenLastCalledWith('open_file', {
      path: '/data/clean/d_redacted.docx',
    });
  });

  it('download the clean file in a browser, which has no desktop to open it', async () => {
    backend.hasFilePaths.mockReturnValue(false);
    const docx = row('d/1', { file_type: 'docx', clean_path: '/data/clean/d_redacted.docx' });
    backend.invoke.mockImplementation(async (command: string) =>
      command === 'get_history' ? [docx] : null,
    );
    const clicked: { href: string; download: string }[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (
      this: HTMLAnchorElement,
    ) {
      clicked.push({ href: new URL(this.href).pathname, download: this.getAttribute('download')! });
    });
    renderHistory(narrow);
    await settle();
    fireEvent.click(within(rowOf('d/1')).getByText('View Clean'));
    expect(clicked).toEqual([{ href: '/clean/d%2F1', download: '' }]);
    expect(backend.invoke).not.toHaveBeenCalledWith('open_file', expect.anything());
    backend.hasFilePaths.mockReturnValue(true);
  });

  it('remove a row, and tell the shell, only when the backend confirms the delete', async () => {
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    let deleteFails = true;
    backend.invoke.mockImplementation(async (command: string) => {
      if (command === 'get_history') return [row('a'), row('b')];
      if (command === 'delete_document') {
        if (deleteFails) throw 'Database error: disk I/O error';
        return null;
      }
    });
    const deleted = vi.fn();
    renderHistory(narrow, vi.fn(), deleted);
    await settle();
    fireEvent.click(within(rowOf('a')).getByText('Delete'));
    await settle();
    expect(shownIds()).toEqual(['a', 'b']);
    expect(deleted).not.toHaveBeenCalled();
    deleteFails = false;
    fireEvent.click(within(rowOf('a')).getByText('Delete'));
    await settle();
    expect(shownIds()).toEqual(['b']);
    expect(deleted).toHaveBeenCalledExactlyOnceWith('a');
    expect(backend.invoke).toHaveBeenCalledWith('delete_document', { id: 'a' });
  });

  it('delete nothing unless the user confirms, naming the file', async () => {
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    backend.invoke.mockImplementation(async (command: string) =>
      command === 'get_history' ? [row('a', { filename: 'Lease.pdf' })] : null,
    );
    const deleted = vi.fn();
    renderHistory(narrow, vi.fn(), deleted);
    await settle();
    fireEvent.click(within(rowOf('a')).getByText('Delete'));
    await settle();
    expect(confirm).toHaveBeenCalledExactlyOnceWith(
      'Delete “Lease.pdf”, its findings and its clean copy from this device? This cannot be undone.',
    );
    expect(backend.invoke).not.toHaveBeenCalledWith('delete_document', expect.anything());
    expect(shownIds()).toEqual(['a']);
    expect(deleted).not.toHaveBeenCalled();
  });
});

describe('history list', () => {
  it('searches on each keystroke and lists the newest again when cleared', async () => {
    backend.invoke.mockImplementation(async (command: string, args: { query?: string }) =>
      command === 'get_history' ? [row('new'), row('old')] : [row(`hit-${args.query}`)],
    );
    renderHistory();
    await settle();
    expect(backend.invoke).toHaveBeenLastCalledWith('get_history', { offset: 0, limit: 50 });
    const search = screen.getByTestId('history-search');
    fireEvent.change(search, { target: { value: 'C' } });
    fireEvent.change(search, { target: { value: 'Co ' } });
    await settle();
    expect(backend.invoke.mock.calls.slice(1)).toEqual([
      ['search_history', { query: 'C' }],
      ['search_history', { query: 'Co ' }],
    ]);
    expect(shownIds()).toEqual(['hit-Co ']);
    fireEvent.change(search, { target: { value: '' } });
    await settle();
    expect(backend.invoke).toHaveBeenLastCalledWith('get_history', { offset: 0, limit: 50 });
    expect(shownIds()).toEqual(['new', 'old']);
  });

  it('shows the answer to the latest text even when an older answer comes last', async () => {
    const pending = new Map<string, (rows: DocumentRow[]) => void>();
    backend.invoke.mockImplementation(
      (command: string, args: { query?: string }) =>
        new Promise((resolve) => pending.set(args.query ?? command, resolve)),
    );
    renderHistory();
    const search = screen.getByTestId('history-search');
    fireEvent.change(search, { target: { value: 'a' } });
    fireEvent.change(search, { target: { value: 'ab' } });
    pending.get('ab')!([row('ab-match')]);
    await settle();
    pending.get('a')!([row('a-match'), row('ab-match')]);
    pending.get('get_history')!([row('everything')]);
    await settle();
    expect(shownIds()).toEqual(['ab-match']);
  });

  it('keeps the previous list when a load fails and says so on the console', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    backend.invoke.mockImplementation(async (command: string) => {
      if (command === 'get_history') return [row('kept')];
      throw 'Database error: database is locked';
    });
    renderHistory();
    await settle();
    fireEvent.change(screen.getByTestId('history-search'), { target: { value: 'x' } });
    await settle();
    expect(shownIds()).toEqual(['kept']);
    expect(log).toHaveBeenCalledWith(
      'Failed to load history:',
      'Database error: database is locked',
    );
  });

  it('shows the empty text when the first load fails', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    backend.invoke.mockRejectedValue('Database error: no such table: documents');
    renderHistory();
    expect(screen.getByTestId('history-loading')).toBeTruthy();
    await settle();
    expect(screen.getByTestId('history-empty').textContent).toBe('No documents found.');
  });

  it('shows dates without time in the interface language and raw unknown statuses', async () => {
    backend.invoke.mockResolvedValue([
      row('a', { created_at: '2026-03-04T10:11:12.123456789+00:00', status: 'archived' }),
    ]);
    await act(() => english.i18n().changeLanguage('pt-BR'));
    renderHistory();
    await settle();
    const cells = [...rowOf('a').querySelectorAll('td')].map((td) => td.textContent);
    expect(cells.slice(0, 4)).toEqual(['a.pdf', '04/03/2026', '3', 'archived']);
  });
});
