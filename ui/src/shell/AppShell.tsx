import { onOpenFiles } from '@bridge';
import { useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { uploadDocument } from '../api/commands';
import { errorText } from '../api/errors';
import { HistoryView } from '../history/HistoryView';
import { SensitiveDataView } from '../overview/SensitiveDataView';
import { NoDocument, ReviewView } from '../review/ReviewView';
import { useRedactions } from '../review/useRedactions';
import { SettingsView } from '../settings/SettingsView';
import { storeOpenedFiles } from '../upload/openFiles';
import { UploadView } from '../upload/UploadView';
import { ExportToast } from './ExportToast';
import { BottomBar, Rail } from './Navigation';
import type { NavKey } from './navItems';
import { NARROW_QUERY, useMediaQuery } from './useMediaQuery';

export function AppShell() {
  const { t } = useTranslation();
  const narrow = useMediaQuery(NARROW_QUERY);
  const [view, setView] = useState<NavKey>('upload');
  const [documentId, setDocumentId] = useState<string | null>(null);
  const [fileType, setFileType] = useState('pdf');
  const [advancedMode, setAdvancedMode] = useState(false);
  const [toastPath, setToastPath] = useState<string | null>(null);
  // Why files handed to the program could not be opened; shown in the upload view.
  const [openError, setOpenError] = useState<string | null>(null);
  const redactionsHook = useRedactions(documentId);
  const { setSelectedId } = redactionsHook;

  // The review opens at `findingId` when one is given (the overview names where its text is),
  // else with nothing selected: a selection from another document means nothing here.
  const openDocument = useCallback(
    (id: string, type: string, findingId?: string) => {
      setDocumentId(id);
      setFileType(type || 'pdf');
      setSelectedId(findingId ?? null);
      setView('review');
      setToastPath(null);
      setOpenError(null);
    },
    [setSelectedId],
  );

  // Files given on the command line or by "Open with": all are stored, the first opens in the
  // review; when none could be, the upload view says why.
  useEffect(
    () =>
      onOpenFiles((paths) => {
        void storeOpenedFiles(
          paths,
          (path) => uploadDocument(path, 0),
          (e) => errorText(t, e),
        ).then((opened) => {
          for (const failure of opened.failures) console.error('[Veldra] open:', failure);
          if (opened.first) {
            openDocument(opened.first.id, opened.first.fileType);
            return;
          }
          setView('upload');
          setToastPath(null);
          const refused = opened.refused > 0 ? t('dashboard.unsupportedType') : null;
          setOpenError(opened.failures[0] ?? refused);
        });
      }),
    [openDocument, t],
  );

  // Nothing may point at a document that no longer exists.
  const forgetDocument = useCallback(() => {
    setDocumentId(null);
    setFileType('pdf');
    setToastPath(null);
  }, []);

  const dataCleared = useCallback(() => {
    forgetDocument();
    setView('upload');
  }, [forgetDocument]);

  // A deleted document cannot stay open for review or export.
  const documentDeleted = useCallback(
    (id: string) => {
      if (id === documentId) forgetDocument();
    },
    [documentId, forgetDocument],
  );

  // The toast belongs to the view it was raised in.
  const closeToast = useCallback(() => setToastPath(null), []);
  const showView = useCallback((next: NavKey) => {
    setView(next);
    setToastPath(null);
  }, []);
  const nav = { active: view, hasDocument: documentId !== null, onSelect: showView };

  let main: React.ReactNode;
  switch (view) {
    case 'upload':
      main = <UploadView narrow={narrow} onDocumentReady={openDocument} openError={openError} />;
      break;
    case 'review':
      main = documentId ? (
        <ReviewView
          key={documentId}
          documentId={documentId}
          fileType={fileType}
          narrow={narrow}
          advancedMode={advancedMode}
          onToggleAdvanced={() => setAdvancedMode((on) => !on)}
          redactionsHook={redactionsHook}
          onExportSuccess={setToastPath}
        />
      ) : (
        <NoDocument />
      );
      break;
    case 'history':
      main = (
        <HistoryView
          narrow={narrow}
          onOpenDocument={openDocument}
          onDocumentDeleted={documentDeleted}
        />
      );
      break;
    case 'entities':
      main = <SensitiveDataView onOpenDocument={openDocument} />;
      break;
    case 'settings':
      main = <SettingsView onDataCleared={dataCleared} />;
      break;
  }

  return (
    <div
      className={`app ${narrow ? 'app-narrow' : 'app-wide'}`}
      data-layout={narrow ? 'narrow' : 'wide'}
    >
      {!narrow && <Rail {...nav} />}
      <main className="main" data-view={view}>
        {main}
      </main>
      {narrow && <BottomBar {...nav} />}
      {toastPath && <ExportToast path={toastPath} documentId={documentId} onClose={closeToast} />}
    </div>
  );
}
