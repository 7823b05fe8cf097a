import { act, fireEvent, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { setUpEnglish } from '../testing/setup';
import { UploadView } from './UploadView';

type DropHandler = (e: { kind: string; paths?: string[]; files?: File[] }) => void;

const bridge = vi.hoisted(() => ({
  invoke: vi.fn(),
  openFileDialog: vi.fn(),
  hasFilePaths: vi.fn(() => true),
  uploadFile: vi.fn(async () => 'doc-1'),
  drop: null as null | ((e: { kind: string; paths?: string[]; files?: File[] }) => void),
}));
vi.mock('@bridge', () => ({
  invoke: bridge.invoke,
  openFileDialog: bridge.openFileDialog,
  hasFilePaths: bridge.hasFilePaths,
  uploadFile: bridge.uploadFile,
  listen: () => () => {},
  onFileDrop: (handler: DropHandler) => {
    bridge.drop = handler;
    return () => {
      bridge.drop = null;
    };
  },
}));

const english = setUpEnglish(bridge.invoke, bridge.openFileDialog, bridge.hasFilePaths);
beforeEach(() => {
  bridge.invoke.mockImplementation(async (command: string, args: Record<string, unknown>) => {
    if (command === 'upload_document' || command === 'upload_document_bytes') return 'doc-1';
    if (command === 'get_document') return { id: args.id, filename: 'x', status: 'processing' };
    throw `unexpected ${command}`;
  });
  bridge.hasFilePaths.mockReturnValue(true);
});

function renderUpload() {
  const onDocumentReady = vi.fn();
  const view = english.render(<UploadView narrow={false} onDocumentReady={onDocumentReady} />);
  return { onDocumentReady, view };
}

const uploads = () =>
  bridge.invoke.mock.calls.filter(([c]) => c === 'upload_document').map(([, a]) => a);

describe('drag and drop', () => {
  const REFUSED = 'Unsupported file type. Please upload a PDF or DOCX.';
  it.each([
    // dropped paths, expected upload path, file type handed to the shell, message shown
    [['/a/Report.PDF', '/a/b.docx', '/a/c.pdf'], '/a/Report.PDF', 'pdf', null],
    [['/a/lease.docx'], '/a/lease.docx', 'docx', null],
    [['/a/old.doc', '/a/c.pdf'], null, null, REFUSED],
    [['/a/scan.png'], null, null, REFUSED],
    [[], null, null, null],
  ])('%j', async (paths, uploaded, fileType, message) => {
    const { onDocumentReady } = renderUpload();
    await act(async () => bridge.drop!({ kind: 'drop', paths }));
    if (uploaded) {
      expect(uploads()).toEqual([{ filePath: uploaded, pageCount: 0 }]);
      expect(onDocumentReady).toHaveBeenCalledWith('doc-1', fileType);
    } else {
      expect(bridge.invoke).not.toHaveBeenCalled();
      expect(onDocumentReady).not.toHaveBeenCalled();
    }
    expect(screen.queryByRole('alert')?.textContent ?? null).toBe(message);
  });

  it('refuses a dropped file of another type in the browser, until a good one comes', async () => {
    bridge.hasFilePaths.mockReturnValue(false);
    const { onDocumentReady } = renderUpload();
    await act(async () => bridge.drop!({ kind: 'drop', files: [new File(['x'], 'notes.txt')] }));
    expect(screen.getByRole('alert').textContent).toBe(REFUSED);
    expect(bridge.invoke).not.toHaveBeenCalled();
    const bytes = new Uint8Array([1]);
    const file = new File([bytes], 'a.docx');
    Object.defineProperty(file, 'arrayBuffer', { value: async () => bytes.buffer });
    await act(async () => bridge.drop!({ kind: 'drop', files: [file] }));
    await vi.waitFor(() => expect(onDocumentReady).toHaveBeenCalledWith('doc-1', 'docx'));
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('marks the drop zone while files are dragged over the window', async () => {
    renderUpload();
    const zone = screen.getByTestId('drop-zone');
    await act(async () => bridge.drop!({ kind: 'enter', paths: ['/a/x.pdf'] }));
    expect(zone.className).toContain('drop-zone-dragging');
    await act(async () => bridge.drop!({ kind: 'leave' }));
    expect(zone.className).not.toContain('drop-zone-dragging');
  });

  it('sends a dropped file itself when the transport has no paths', async () => {
    const { onDocumentReady } = renderUpload();
    const file = new File([new Uint8Array([0, 255, 10])], 'Contract.PDF');
    await act(async () => bridge.drop!({ kind: 'drop', files: [file] }));
    await vi.waitFor(() => expect(onDocumentReady).toHaveBeenCalledWith('doc-1', 'pdf'));
    expect(bridge.uploadFile).toHaveBeenCalledWith(file);
  });

  it('stops listening when the view is left', () => {
    const { view } = renderUpload();
    expect(bridge.drop).not.toBeNull();
    view.unmount();
    expect(bridge.drop).toBeNull();
  });
});

describe('open-file dialog', () => {
  it('uploads the chosen path and does nothing when cancelled', async () => {
    const { onDocumentReady } = renderUpload();
    bridge.openFileDialog.mockResolvedValueOnce(null);
    await act(async () => fireEvent.click(screen.getByTestId('drop-zone')));
    expect(bridge.openFileDialog).toHaveBeenCalledWith([
      { name: 'PDF, DOCX', extensions: ['pdf', 'docx'] },
    ]);
    expect(bridge.invoke).not.toHaveBeenCalled();

    bridge.openFileDialog.mockResolvedValueOnce('/home/a/noextension');
    await act(async () => fireEvent.click(screen.getByTestId('drop-zone')));
    expect(uploads()).toEqual([{ filePath: '/home/a/noextension', pageCount: 0 }]);
    expect(onDocumentReady).toHaveBeenCalledWith('doc-1', '/home/a/noextension');
  });

  it('shows the backend error under the drop zone and clears it on the next try', async () => {
    bridge.invoke.mockRejectedValueOnce('Unsupported file type. Please upload a PDF or DOCX.');
    const { onDocumentReady } = renderUpload();
    bridge.openFileDialog.mockResolvedValue('/a/notes.txt');
    await act(async () => fireEvent.click(screen.getByTestId('drop-zone')));
    expect(screen.getByRole('alert').textContent).toBe(
      'Unsupported file type. Please upload a PDF or DOCX.',
    );
    expect(onDocumentReady).not.toHaveBeenCalled();
    await act(async () => fireEvent.click(screen.getByTestId('drop-zone')));
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
