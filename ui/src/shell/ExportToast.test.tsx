import { act, fireEvent, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { setUpEnglish } from '../testing/setup';
import { ExportToast, folderOf, TOAST_MS } from './ExportToast';

const bridge = vi.hoisted(() => ({ invoke: vi.fn(), hasFilePaths: vi.fn() }));
vi.mock('@bridge', () => ({ invoke: bridge.invoke, hasFilePaths: bridge.hasFilePaths }));

const english = setUpEnglish(bridge.invoke, bridge.hasFilePaths);
const PATH = '/home/ana/.local/share/veldra/clean/Lease 2024_redacted.pdf';

describe('export toast', () => {
  it('names the whole path and closes itself after a while, not before', () => {
    vi.useFakeTimers();
    const onClose = vi.fn();
    english.render(<ExportToast path={PATH} documentId="d1" onClose={onClose} />);
    expect(screen.getByTestId('export-path').textContent).toBe(PATH);
    act(() => vi.advanceTimersByTime(TOAST_MS - 1));
    expect(onClose).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(onClose).toHaveBeenCalledOnce();
  });

  it.each([
    // the transport knows file paths (the window): "Open folder"; a browser: a download
    [true, true],
    [false, false],
  ])('with paths %s offers the folder: %s, else the download', (paths, offered) => {
    bridge.hasFilePaths.mockReturnValue(paths);
    bridge.invoke.mockResolvedValue(null);
    english.render(<ExportToast path={PATH} documentId="doc 1/x" onClose={vi.fn()} />);
    expect(screen.getByTestId('toast-checked').textContent).toBe(
      'Checked: no approved text remains',
    );
    const download = screen.queryByTestId('download-clean');
    expect(download === null).toBe(offered);
    if (download) {
      expect(download.getAttribute('href')).toBe('/clean/doc%201%2Fx');
      expect(download.hasAttribute('download')).toBe(true);
      expect(download.textContent).toBe('Download');
    }
    const button = screen.queryByTestId('open-folder');
    expect(button !== null).toBe(offered);
    if (!button) return;
    expect(button.textContent).toBe('Open folder');
    fireEvent.click(button);
    expect(bridge.invoke).toHaveBeenCalledWith('open_file', {
      path: '/home/ana/.local/share/veldra/clean',
    });
  });

  it.each([
    ['/a/b/c.pdf', '/a/b'],
    ['/c.pdf', '/'],
    ['c.pdf', '/'],
  ])('folder of %s is %s', (path, folder) => {
    expect(folderOf(path)).toBe(folder);
  });
});
