-- Lending and returning a copy: the school's administrator, one borrower of the school, a title of
-- the school that is not archived and has a copy on the shelf. Each locks the title's row before
-- it counts, so two loans racing for the last copy are served one after the other and the second
-- is refused; the title's copies on the shelf follow the loans (0910).

create function public.issue_library_book(p_book_id uuid, p_student_id uuid, p_teacher_user_id uuid,
                                          p_due_date date, p_notes text)
returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin('Only a school administrator can lend library books.');
  v_book public.library_books;
begin
  if (p_student_id is null) = (p_teacher_user_id is null) then
    raise exception 'Choose one borrower: a learner or a teacher.';
  end if;
  if p_student_id is not null then
    perform velmora_private.require_same_school(v_school, 'public.students', p_student_id,
                                                'Choose one borrower: a learner or a teacher.');
  else
    perform velmora_private.require_same_school(v_school, 'public.school_users', p_teacher_user_id,
                                                'Choose one borrower: a learner or a teacher.');
  end if;
  if p_due_date is null or p_due_date < current_date then
    raise exception 'Choose a due date from today onwards.';
  end if;

  select b.* into v_book from public.library_books b where b.id = p_book_id for update;
  if not found or v_book.school_id <> v_school then
    raise exception 'You do not have permission to use another school''s data.' using errcode = '42501';
  end if;
  if not v_book.active then
    raise exception 'This title is archived and cannot be lent.';
  end if;
  if (select count(*) from public.library_loans where book_id = p_book_id and status = 'issued')
     >= v_book.total_copies then
    raise exception 'No copies of this title are available.';
  end if;

  insert into public.library_loans (school_id, book_id, student_id, teacher_user_id, issue_date, due_date,
                                    notes, issued_by)
  values (v_school, p_book_id, p_student_id, p_teacher_user_id, current_date, p_due_date,
          nullif(btrim(p_notes), ''), auth.uid());
end $$;

create function public.return_library_book(p_loan_id uuid, p_notes text)
returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin('Only a school administrator can return library books.');
  v_loan public.library_loans;
begin
  perform velmora_private.require_same_school(v_school, 'public.library_loans', p_loan_id);
  -- The title first, as lending locks it, then the loan.
  perform from public.library_books
  where id = (select book_id from public.library_loans where id = p_loan_id) for update;
  select l.* into v_loan from public.library_loans l where l.id = p_loan_id for update;
  if v_loan.status <> 'issued' then
    raise exception 'This loan has already been returned.';
  end if;

  update public.library_loans
  set status = 'returned', returned_at = now(), returned_by = auth.uid(),
      notes = coalesce(nullif(btrim(p_notes), ''), notes)
  where id = p_loan_id;
end $$;
