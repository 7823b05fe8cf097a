import { hasFilePaths, onFileDrop, openFileDialog } from '@bridge';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { deleteDocument, findSameFile, getDocument, uploadDocumentFile } from '../api/commands';
import type { DocumentRow } from '../api/types';
import { errorText } from '../api/errors';
import { askFirstPageEarly } from '../shared/firstPage';
import { warmPdf } from '../shared/pdf';
import { formatDate } from '../shared/dates';
import { CloudUploadIcon } from '../shared/icons';
import { useDocument } from '../shared/useDocument';
import {
  acceptsChooser,
  acceptsDrop,
  CHOOSER_ACCEPT,
  chooserFileType,
  DIALOG_FILTERS,
  pathFileType,
  usesFileInput,
} from './rules';

interface Props {
  narrow: boolean;
  onDocumentReady: (id: string, fileType: string) => void;
  // Why files handed to the program could not be opened, if they could not.
  openError?: string | null;
}

export function UploadView({ narrow, onDocumentReady, openError = null }: Props) {
  const { t, i18n } = useTranslation();
  const loader = useDocument();
  const [bytesBusy, setBytesBusy] = useState(false);
  const [bytesError, setBytesError] = useState<string | null>(null);
  // A file of another type was offered; said until the next upload starts.
  const [refused, setRefused] = useState(false);
  const [dragging, setDragging] = useState(false);
  // A file stored before: the new upload waits while the person chooses which copy to open.
  const [same, setSame] = useState<{ id: string; fileType: string; stored: DocumentRow } | null>(
    null,
  );
  const input = useRef<HTMLInputElement>(null);

  const busy = loader.loading || bytesBusy;
  const error = refused
    ? t('dashboard.unsupportedType')
    : (loader.error ?? bytesError ?? openError);
  const { upload } = loader;

  // Opens the new document, unless the same file was stored before: then the person chooses.
  // Not knowing (the question failed) opens the new one, as before the question existed.
  const uploaded = useCallback(
    async (id: string, fileType: string) => {
      const earlier = await findSameFile(id).catch(() => []);
      const stored = Array.isArray(earlier) ? earlier.at(-1) : undefined;
      if (stored) setSame({ id, fileType, stored });
      else onDocumentReady(id, fileType);
    },
    [onDocumentReady],
  );

  const openStored = async () => {
    if (!same) return;
    setSame(null);
    // The copy just made would only be a second row of the same file.
    await deleteDocument(same.id).catch((e: unknown) =>
      console.error('[Veldra] Failed to remove the second copy:', e),
    );
    onDocumentReady(same.stored.id, same.stored.file_type);
  };

  const keepBoth = () => {
    if (!same) return;
    setSame(null);
    onDocumentReady(same.id, same.fileType);
  };

  const uploadPath = useCallback(
    async (path: string) => {
      setRefused(false);
      setSame(null);
      const fileType = pathFileType(path);
      // The review draws the PDF next: its library starts while the file is stored.
      if (fileType === 'pdf') warmPdf();
      const id = await upload(path, 0);
      if (id && fileType === 'pdf') askFirstPageEarly(id, i18n.language);
      if (id) await uploaded(id, fileType);
    },
    [upload, uploaded, i18n.language],
  );

  const uploadFile = useCallback(
    async (file: File, fileType: string) => {
      setRefused(false);
      if (fileType === 'pdf') warmPdf();
      setSame(null);
      setBytesBusy(true);
      setBytesError(null);
      try {
        const id = await uploadDocumentFile(file);
        if (fileType === 'pdf') askFirstPageEarly(id, i18n.language);
        const row = await getDocument(id);
        if (row) await uploaded(id, fileType);
      } catch (e) {
        setBytesError(errorText(t, e));
      } finally {
        setBytesBusy(false);
        if (input.current) input.current.value = '';
      }
    },
    [uploaded, t, i18n.language],
  );

  const refuse = useCallback(() => setRefused(true), []);

  // The window reports drops with their paths; a browser has no paths and hands over the dropped
  // files themselves, which go through the byte upload. Either way only PDF and DOCX are taken.
  useEffect(
    () =>
      onFileDrop((event) => {
        if (event.kind === 'enter' || event.kind === 'over') {
          setDragging(true);
        } else if (event.kind === 'leave') {
          setDragging(false);
        } else {
          setDragging(false);
          const path = event.paths?.[0];
          const file = event.files?.[0];
          if (path !== undefined) {
            if (acceptsDrop(pathFileType(path))) void uploadPath(path);
            else refuse();
          } else if (file) {
            const fileType = chooserFileType(file.name);
            if (acceptsDrop(fileType)) void uploadFile(file, fileType);
            else refuse();
          }
        }
      }),
    [uploadPath, uploadFile, refuse],
  );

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
      refuse();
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
                {narrow ? t('dashboard.tapToSelect') : t('dashboard.dropPrompt')}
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
        {same && (
          <div className="same-file" role="alert" data-testid="same-file">
            <div>
              {t('dashboard.sameFile', {
                name: same.stored.filename,
                date: formatDate(same.stored.created_at, i18n.language),
              })}
            </div>
            <div className="same-file-actions">
              <button
                type="button"
                className="button button-primary"
                data-testid="open-stored"
                onClick={() => void openStored()}
              >
                {t('dashboard.openStored')}
              </button>
              <button
                type="button"
                className="button"
                data-testid="upload-anyway"
                onClick={keepBoth}
              >
                {t('dashboard.uploadAnyway')}
              </button>
            </div>
          </div>
        )}
        {error && (
          <div className="error-box" role="alert" data-testid="upload-error">
            {error}
          </div>
        )}
      </div>
    </div>
  );
}
