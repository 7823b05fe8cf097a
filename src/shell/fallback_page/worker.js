// A module worker, loaded the way the PDF renderer loads its own.
self.addEventListener('message', (e) => self.postMessage({ echo: e.data }));
