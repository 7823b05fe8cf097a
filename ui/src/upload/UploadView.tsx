import { hasFilePaths, onFileDrop, openFileDialog } from '@bridge';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { getDocument, uploadDocumentBytes } from '../api/commands';
import { errorText } from '../api/errors';
import { useDocument } from '../hooks/useDocument';
import { CloudUploadIcon } from '../shell/icons';
import {
  acceptsChooser,
  acceptsDrop,
  bytesToBase64,
  CHOOSER_ACCEPT,
  chooserFileType,
  DIALOG_FILTERS,
  pathFileType,
  usesFileInput,
} from './rules';

interface Props {
  narrow: boolean;
  onDocumentReady: (id: string, fileType: string) => void;
}

export function UploadView({ narrow, onDocumentReady }: Props) {
  const { t } = useTranslation();
  const loader = useDocument();
  const [bytesBusy, setBytesBusy] = useState(false);
  const [bytesError, setBytesError] = useState<string | null>(null);
  const [dragging, setDragging] = useState(false);
  const input = useRef<HTMLInputElement>(null);

  const busy = loader.loading || bytesBusy;
  const error = loader.error ?? bytesError;
  const { upload } = loader;

  const uploadPath = useCallback(
    async (path: string) => {
      const fileType = pathFileType(path);
      const id = await upload(path, 0);
      if (id) onDocumentReady(id, fileType);
    },
    [upload, onDocumentReady],
  );

  const uploadFile = useCallback(
    async (file: File, fileType: string) => {
      setBytesBusy(true);
      setBytesError(null);
      try {
        const data = bytesToBase64(new Uint8Array(await file.arrayBuffer()));
        const id = await uploadDocumentBytes(file.name, data);
        const row = await getDocument(id);
        if (row) onDocumentReady(id, fileType);
      } catch (e) {
        setBytesError(errorText(e));
      } finally {
        setBytesBusy(false);
        if (input.current) input.current.value = '';
      }
    },
    [onDocumentReady],
  );

  // In the window the shell reports drops with their paths; a browser gives only the files'
  // contents, which go through the byte upload. Either way only PDF and DOCX are taken.
  useEffect(() => {
    const stop = (e: DragEvent) => e.preventDefault();
    window.addEventListener('dragover', stop);
    window.addEventListener('drop', stop);
    if (hasFilePaths()) {
      const unlisten = onFileDrop((event) => {
        if (event.kind === 'enter' || event.kind === 'over') setDragging(true);
        else if (event.kind === 'leave') setDragging(false);
        else if (event.kind === 'drop') {
          setDragging(false);
          const first = event.paths?.[0];
          if (first && acceptsDrop(pathFileType(first))) void uploadPath(first);
        }
      });
      return () => {
        unlisten();
        window.removeEventListener('dragover', stop);
        window.removeEventListener('drop', stop);
      };
    }
    const enter = () => setDragging(true);
    const leave = (e: DragEvent) => {
      // Leaving a child element also fires; only leaving the window counts.
      if (!e.relatedTarget) setDragging(false);
    };
    const drop = (e: DragEvent) => {
      setDragging(false);
      const first = e.dataTransfer?.files[0];
      if (!first) return;
      const fileType = chooserFileType(first.name);
      if (acceptsDrop(fileType)) void uploadFile(first, fileType);
    };
    window.addEventListener('dragenter', enter);
    window.addEventListener('dragover', enter);
    window.addEventListener('dragleave', leave);
    window.addEventListener('drop', drop);
    return () => {
      window.removeEventListener('dragover', stop);
      window.removeEventListener('drop', stop);
      window.removeEventListener('dragenter', enter);
      window.removeEventListener('dragover', enter);
      window.removeEventListener('dragleave', leave);
      window.removeEventListener('drop', drop);
    };
  }, [uploadPath, uploadFile]);

  const onClick = async () => {
    if (busy) return;
    if (usesFileInput(window.innerWidth, hasFilePaths())) {
      input.current?.click();
      return;
    }
    const path = await openFileDialog(DIALOG_FILTERS);
    if (path) await uploadPath(path);
  };

  const onChosen = (e: React.ChangeEvent<HTMLInputElement>) => {
    const file = e.target.files?.[0];
    if (!file) return;
    const fileType = chooserFileType(file.name);
    if (!acceptsChooser(fileType)) {
      e.target.value = '';
      return;
    }
    void uploadFile(file, fileType);
  };

  return (
    <div className="view-scroll">
      <div className="column column-narrow upload" data-testid="upload-view">
        <h1 className="upload-title">{t('dashboard.title')}</h1>
        <p className="muted">{t('dashboard.subtitle')}</p>
        <div
          role="button"
          tabIndex={0}
          className={`drop-zone${dragging ? ' drop-zone-dragging' : ''}`}
          data-testid="drop-zone"
          aria-busy={busy}
          onClick={onClick}
          onKeyDown={(e) => {
            if (e.key === 'Enter' || e.key === ' ') {
              e.preventDefault();
              void onClick();
            }
          }}
        >
          {busy ? (
            <div className="drop-zone-busy">
              <span className="spinner" />
              <span>{t('dashboard.processing')}</span>
            </div>
          ) : (
            <>
              <CloudUploadIcon className="drop-zone-icon" />
              <span className="drop-zone-prompt">
                {narrow
                  ? t('dashboard.tapToSelect', 'Tap to select a file')
                  : t('dashboard.dropPrompt')}
              </span>
              <span className="small muted">{t('dashboard.supportedFormats')}</span>
            </>
          )}
        </div>
        <input
          ref={input}
          type="file"
          accept={CHOOSER_ACCEPT}
          hidden
          data-testid="file-input"
          onChange={onChosen}
        />
        {error && (
          <div className="error-box" role="alert" data-testid="upload-error">
            {error}
          </div>
        )}
      </div>
    </div>
  );
}
