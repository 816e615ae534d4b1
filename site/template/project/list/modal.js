// Pages opened in a dialog over the page that links to them: a link or a submit button marked
// data-dialog loads its page into one <dialog>; the page's forms post there as they do on their
// own page (same fields, the same anti-forgery token, the server's checks), so a refused post
// comes back with its errors and is shown again in the dialog, and a post the server answers
// with a redirect has succeeded: the dialog closes and the page underneath is loaded again.
// Without script every link and button keeps leading to its own page.
(function () {
  'use strict';
  var dialog = null, body = null, bypass = false;

  function ensure() {
    if (dialog) return;
    dialog = document.createElement('dialog');
    dialog.className = 'page-dialog';
    var close = document.createElement('button');
    close.type = 'button';
    close.className = 'page-dialog-close';
    close.setAttribute('aria-label', 'Close');
    close.textContent = '\u00d7';
    close.addEventListener('click', function () { dialog.close(); });
    body = document.createElement('div');
    body.className = 'page-dialog-body';
    dialog.append(close, body);
    document.body.appendChild(dialog);
  }

  // What the dialog shows of a page: the element the page marks for it, else its main part's
  // content. The page's relative links and forms without an action keep pointing at the page.
  function content(html, url) {
    var doc = new DOMParser().parseFromString(html, 'text/html');
    var marked = doc.querySelector('[data-dialog-content]');
    var part = marked || doc.querySelector('main') || doc.body;
    var forms = Array.prototype.slice.call(part.querySelectorAll('form'));
    if (part.tagName === 'FORM') forms.push(part);
    forms.forEach(function (f) {
      f.setAttribute('action', new URL(f.getAttribute('action') || url, url).href);
    });
    part.querySelectorAll('a[href]').forEach(function (a) {
      a.setAttribute('href', new URL(a.getAttribute('href'), url).href);
    });
    return marked ? [marked] : Array.prototype.slice.call(part.childNodes);
  }

  function show(response) {
    return response.text().then(function (html) {
      ensure();
      body.textContent = '';
      content(html, response.url).forEach(function (n) { body.appendChild(document.importNode(n, true)); });
      if (window.jQuery && jQuery.validator && jQuery.validator.unobtrusive) jQuery.validator.unobtrusive.parse(body);
      if (!dialog.open) dialog.showModal();
      var first = body.querySelector('input:not([type=hidden]), select, textarea');
      if (first) first.focus();
    });
  }

  // A post in the dialog: a redirect is the page's success, anything else is shown again.
  function post(form, submitter) {
    var action = (submitter && submitter.hasAttribute('formaction')) ? submitter.formAction : form.action;
    return fetch(action, { method: 'POST', body: new FormData(form, submitter || undefined), credentials: 'same-origin' })
      .then(function (response) {
        if (response.redirected) {
          if (dialog) dialog.close();
          window.location.reload();
          return null;
        }
        return show(response);
      });
  }

  // Whatever went wrong on the way, the page itself still does what the dialog did not.
  function fail(link, form, submitter) {
    return function () {
      if (link) { window.location.href = link.href; return; }
      bypass = true;
      form.requestSubmit(submitter || undefined);
    };
  }

  document.addEventListener('click', function (e) {
    var link = e.target.closest && e.target.closest('a[data-dialog]');
    if (!link || e.defaultPrevented || e.button !== 0 || e.ctrlKey || e.metaKey || e.shiftKey) return;
    e.preventDefault();
    fetch(link.href, { credentials: 'same-origin' }).then(show).catch(fail(link));
  });

  document.addEventListener('submit', function (e) {
    var form = e.target, submitter = e.submitter || null;
    if (bypass) { bypass = false; return; }
    var inDialog = dialog && dialog.contains(form);
    var marked = submitter && submitter.hasAttribute('data-dialog');
    if (e.defaultPrevented || (form.method || '').toLowerCase() !== 'post' || !(inDialog || marked)) {
      // A search form in the dialog leads the page itself to its results.
      if (inDialog && dialog.open) dialog.close();
      return;
    }
    e.preventDefault();
    post(form, submitter).catch(fail(null, form, submitter));
  });
})();
